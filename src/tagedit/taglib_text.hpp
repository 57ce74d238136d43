#pragma once
// Private to the tag layer: texts and bytes between TagLib's types and ours.
#include <taglib/tbytevector.h>
#include <taglib/tstring.h>

#include <string>

namespace velmo::tagedit {

inline std::string utf8(const TagLib::String& s) { return s.to8Bit(true); }
inline TagLib::String text(const std::string& s) { return TagLib::String(s, TagLib::String::UTF8); }
inline std::string bytes(const TagLib::ByteVector& v) { return std::string(v.data(), v.size()); }
inline TagLib::ByteVector byte_vector(const std::string& s) {
  return TagLib::ByteVector(s.data(), unsigned(s.size()));
}

}  // namespace velmo::tagedit
