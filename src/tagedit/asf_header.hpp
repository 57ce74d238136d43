#pragma once
// Private to tagedit: a walk over an ASF file's header objects before the tag
// library parses them. The library believes every count it reads: a count of
// descriptors that the object's bytes do not hold makes it parse descriptors
// past the object's end and past the end of the file, each one a tag
// attribute of its own (a 56-byte file asks for 65,535 of them, half a
// second and 60 MB), and a descriptor whose declared length differs from what
// the library reads for its type leaves it reading later objects from the
// wrong place. A header passes only when every object, descriptor and record
// fits its declared size exactly as the library will read it, and when the
// numbers of objects and attributes stay within what real files carry.
#include <cstdint>

namespace TagLib {
class IOStream;
}  // namespace TagLib

namespace velmo::tagedit {

// Far above the dozen objects and few dozen attributes a real file holds.
inline constexpr uint32_t kAsfMaxObjects = 1024;
inline constexpr uint32_t kAsfMaxAttributes = 4096;

// Whether the stream starts with an ASF header the tag library reads in
// bounded work. Reads from the stream and leaves it at its start.
bool asf_header_is_sound(TagLib::IOStream& stream);

}  // namespace velmo::tagedit
