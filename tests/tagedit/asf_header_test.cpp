/*
 * Builds small ASF headers in memory and checks which ones the tag code opens and which it
 * refuses. Low-level helpers write numbers and strings, object() puts an id and a size before a
 * body, and asf() joins the objects under one header. The size and count changes let a header lie
 * about its content while the content stays intact. The sound header goes through a file on disk,
 * the misleading ones through a stream in memory.
 */
#include "tagedit/asf_header.hpp"

#include <gtest/gtest.h>
#include <taglib/tbytevectorstream.h>

#include <cstdint>
#include <string>
#include <vector>

#include "support/temp_folder.hpp"
#include "tagedit/tag_file.hpp"
#include "tagedit/tags.hpp"

using namespace velmo::tagedit;

namespace {

// ASF files built byte by byte: the smallest header the tag library accepts
// (file and stream properties), then the objects under test.
std::string le(uint64_t value, unsigned bytes) {
  // Lowest byte first, so le(0x0102, 2) gives 02 01. Bytes above the asked width are dropped
  // without notice.
  std::string out;
  for (unsigned i = 0; i < bytes; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
  return out;
}

std::string hex(const char* text) {
  std::string out;
  for (const char* p = text; p[0] && p[1]; p += 2) out += static_cast<char>(std::stoi(std::string(p, 2), nullptr, 16));
  return out;
}

const std::string kFileProperties = hex("A1DCAB8C47A9CF118EE400C00C205365");
const std::string kStreamProperties = hex("9107DCB7B7A9CF118EE600C00C205365");
const std::string kContentDescription = hex("3326B2758E66CF11A6D900AA0062CE6C");
const std::string kExtended = hex("40A4D0D207E3D21197F000A0C95EA850");
const std::string kHeaderExtension = hex("B503BF5F2EA9CF118EE300C00C205365");
const std::string kMetadata = hex("EACBF8C5AF5B77488467AA8C44FA4CCA");

// The size field counts the id (16 bytes) and itself (8) too, so an 80-byte body declares 104. A
// negative size_change works because the unsigned sum wraps: an empty body with -1 declares 23.
std::string object(const std::string& guid, const std::string& body, int64_t size_change = 0) {
  return guid + le(24 + body.size() + size_change, 8) + body;
}

// The header's own 30 bytes are id 16, size 8, count 4 and two fixed bytes. The count starts at 2
// for the properties put in front, so asf({}) is 30 + 104 + 102 = 236 bytes long.
std::string asf(const std::vector<std::string>& objects, int64_t size_change = 0, int count_change = 0) {
  std::string body = object(kFileProperties, std::string(80, '\0')) + object(kStreamProperties, std::string(78, '\0'));
  for (const auto& o : objects) body += o;
  return hex("3026B2758E66CF11A6D900AA0062CE6C") + le(30 + body.size() + size_change, 8) +
         le(2 + objects.size() + count_change, 4) + "\x01\x02" + body;
}

// The closing two zero bytes belong to the declared lengths: "Song" takes 10 bytes. The braces
// make a string of two characters; parentheses would mean a repeat count.
std::string utf16(const std::string& ascii) {
  std::string out;
  for (char c : ascii) out += std::string{c, '\0'};
  return out + std::string(2, '\0');
}

// All five lengths come first, then the strings in the same order; the last three are declared
// empty.
std::string content_description(const std::string& title, const std::string& artist) {
  return le(utf16(title).size(), 2) + le(utf16(artist).size(), 2) + le(0, 2) + le(0, 2) + le(0, 2) + utf16(title) +
         utf16(artist);
}

enum Type : uint16_t { Unicode = 0, Bool = 2, DWord = 3, Word = 5 };

std::string descriptor(const std::string& name, uint16_t type, const std::string& value) {
  return le(utf16(name).size(), 2) + utf16(name) + le(type, 2) + le(value.size(), 2) + value;
}

// Unlike a descriptor, a record opens with two more 16-bit fields, holds its value length in four
// bytes and puts the name after all the lengths.
std::string record(const std::string& name, uint16_t type, const std::string& value) {
  return le(0, 2) + le(0, 2) + le(utf16(name).size(), 2) + le(type, 2) + le(value.size(), 4) + utf16(name) + value;
}

// extra_count raises the promised number without adding a descriptor.
std::string extended(const std::vector<std::string>& descriptors, int extra_count = 0) {
  std::string body = le(descriptors.size() + extra_count, 2);
  for (const auto& d : descriptors) body += d;
  return object(kExtended, body);
}

// The inner length is right for the bytes given, so a case built on this can lie only within the
// inner object.
std::string header_extension(const std::string& inner) {
  return object(kHeaderExtension, std::string(16, '\0') + le(6, 2) + le(inner.size(), 4) + inner);
}

velmo::Result<TagFile> open_bytes(const std::string& bytes) {
  return open_tag_stream(
      std::make_unique<TagLib::ByteVectorStream>(TagLib::ByteVector(bytes.data(), static_cast<unsigned>(bytes.size()))),
      FileType::Asf);
}

const std::string kAlbum = descriptor("WM/AlbumTitle", Unicode, utf16("Record"));

// The expected fields come from three different objects: title and artist, album and track, and
// the year inside the extension.
TEST(AsfHeader, ASoundHeaderIsReadByTheTagLibraryAsBefore) {
  const auto bytes = asf({object(kContentDescription, content_description("Song", "Band")),
                          extended({kAlbum, descriptor("WM/TrackNumber", DWord, le(7, 4))}),
                          header_extension(object(kMetadata, le(1, 2) + record("WM/Year", Unicode, utf16("1999"))))});
  velmo::test_support::TempFolder dir;
  const auto file = open_tag_file(dir.write("song.wma", bytes).string());
  ASSERT_TRUE(file) << file.error();
  const auto tags = read_tag_list(*file, Pictures::Skip);
  ASSERT_EQ(tags.size(), 1u);
  EXPECT_EQ(tags[0].first_text(ItemKey::Title), "Song");
  EXPECT_EQ(tags[0].first_text(ItemKey::Artist), "Band");
  EXPECT_EQ(tags[0].first_text(ItemKey::Album), "Record");
  EXPECT_EQ(tags[0].first_text(ItemKey::TrackNumber), "7");
  EXPECT_EQ(tags[0].first_text(ItemKey::Year), "1999");
}

// Each of these would have the library parse descriptors the bytes do not
// hold, or read later objects from the wrong place; the file then reads as a
// damaged one does.
TEST(AsfHeader, HeadersThatWouldMisleadTheTagLibraryAreRefusedBeforeIt) {
  // The loop runs one past the limit, and the count written for it matches, so only the number of
  // attributes can cause the refusal. That count has two bytes, so the limit must stay below
  // 65,535.
  std::string many;
  for (uint32_t i = 0; i <= kAsfMaxAttributes; ++i) many += descriptor("", Word, le(i, 2));
  struct Case {
    const char* name;
    std::string bytes;
    bool readable;
  };
  // Each case bends one thing. The object holding kAlbum has 24 + 2 + 48 = 74 bytes: declaring 70
  // cuts the value's last four, while declaring 78 with "0000" appended keeps the object whole and
  // leaves four bytes no descriptor claims. A bool of four bytes passes in one place and not in
  // the other, so the check must know which object it is in.
  const Case cases[] = {
      // 65,535 descriptors promised, none there: the library made each one an
      // attribute (0.5 s and 60 MB for this file; over 30 s under sanitizers).
      {"a count with nothing behind it", asf({extended({}, 0xFFFF)}), false},
      {"a count past its descriptors", asf({extended({kAlbum}, 1)}), false},
      {"a descriptor past its object", asf({object(kExtended, le(1, 2) + kAlbum, -4)}), false},
      {"bytes left over after the descriptors", asf({object(kExtended, le(1, 2) + kAlbum, 4) + "0000"}), false},
      {"a word declaring four bytes", asf({extended({descriptor("n", Word, le(1, 4))})}), false},
      {"an unknown type with a value", asf({extended({descriptor("n", 9, "xy")})}), false},
      {"an unknown type without one", asf({extended({descriptor("n", 9, "")})}), true},
      {"a bool of four bytes in the extended description", asf({extended({descriptor("n", Bool, le(1, 4))})}), true},
      {"a bool of four bytes in a metadata record",
       asf({header_extension(object(kMetadata, le(1, 2) + record("n", Bool, le(1, 4))))}), false},
      {"a metadata count past its records",
       asf({header_extension(object(kMetadata, le(0xFFFF, 2) + record("n", Unicode, utf16("v"))))}), false},
      {"an object inside the extension past its end",
       asf({header_extension(object(kMetadata, le(0, 2), 8))}), false},
      {"strings past the content description",
       asf({object(kContentDescription, content_description("Song", "Band"), -2)}), false},
      {"a header larger than the file", asf({}, 1), false},
      {"more objects counted than there are", asf({}, 0, 1), false},
      {"an object shorter than its own header", asf({object(kExtended, "", -1)}), false},
      {"more attributes than a real file carries", asf({object(kExtended, le(kAsfMaxAttributes + 1, 2) + many)}), false},
      {"a truncated header", asf({}).substr(0, 40), false},
  };
  for (const Case& c : cases) EXPECT_EQ(open_bytes(c.bytes).has_value(), c.readable) << c.name;

  // The loop compares only success, so the text the user gets is checked here, on one case.
  const auto refused = open_bytes(cases[0].bytes);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), "This is not a readable WMA file");
}

}  // namespace
