/*
 * Checks that adts_duration, given a file, and adts_duration_of, given the same bytes in memory,
 * agree on the length of ADTS audio. Two builders make frames and ID3v2 tags, the case table joins
 * them into whole inputs, and the loop passes each input to both calls. An empty expected value
 * means that neither call may report a length.
 */
#include "ownlib/adts.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>

#include "support/temp_folder.hpp"

namespace velmo::ownlib {
namespace {

// One ADTS frame without a CRC: `length` bytes in all, the sample rate by
// its index, `blocks` raw blocks of 1024 samples each.
std::string frame(unsigned length, unsigned rate_index, unsigned blocks = 1) {
  // The 13-bit length is split over bytes 3 to 5: 100 gives 0, 12 and 4, and 12 * 8 + 4 = 100. The
  // header fills seven bytes, so length must be at least 7; two bits hold blocks - 1, so blocks
  // runs from 1 to 4.
  std::string f(length, '\0');
  f[0] = '\xFF';
  f[1] = '\xF1';
  f[2] = static_cast<char>(0x40 | (rate_index << 2));
  f[3] = static_cast<char>(0x80 | ((length >> 11) & 0x03));
  f[4] = static_cast<char>((length >> 3) & 0xFF);
  f[5] = static_cast<char>(((length & 0x07) << 5) | 0x1F);
  f[6] = static_cast<char>(0xFC | (blocks - 1));
  return f;
}

std::string id3v2(unsigned body) {
  // ID3v2 sizes carry seven bits a byte: 300 becomes 2 and 44, as 2 * 128 + 44 = 300. The upper
  // two size bytes stay zero, so body must be below 16384.
  std::string tag = std::string("ID3\x04\x00\x00", 6) + std::string(1, '\0') + std::string(1, '\0') +
                    static_cast<char>(body >> 7) + static_cast<char>(body & 0x7F);
  return tag + std::string(body, '\0');
}

TEST(AdtsDuration, FileAndBytesInMemoryGiveTheSameLength) {
  struct Case {
    const char* name;
    std::string bytes;
    std::optional<double> seconds;
  };
  const Case cases[] = {
      {"frames at 44.1 kHz", frame(100, 4) + frame(120, 4) + frame(90, 4), 3 * 1024 / 44100.0},
      {"several blocks a frame", frame(200, 3, 4) + frame(200, 3, 2), 6 * 1024 / 48000.0},
      {"behind an ID3v2 tag", id3v2(300) + frame(100, 3) + frame(100, 3), 2 * 1024 / 48000.0},
      // A sync pattern alone in the padding is no frame: the next frame must follow it.
      {"behind padding with a stray sync", std::string(5, '\0') + "\xFF\xF1\x50" + std::string(9, '\0') +
                                               frame(100, 4) + frame(100, 4), 2 * 1024 / 44100.0},
      {"a last frame cut short", frame(100, 4) + frame(100, 4) + frame(100, 4).substr(0, 50), 2 * 1024 / 44100.0},
      {"a reserved sample rate", frame(100, 13) + frame(100, 13), std::nullopt},
      {"no frame", std::string(4096, 'x'), std::nullopt},
      {"nothing", "", std::nullopt},
      {"an ID3v2 tag claiming more than the file", id3v2(300).substr(0, 40), std::nullopt},
  };
  test_support::TempFolder dir;
  for (const Case& c : cases) {
    const auto file = dir.write("song.aac", c.bytes);
    const auto from_file = adts_duration(file.string());
    const auto in_memory =
        adts_duration_of({reinterpret_cast<const uint8_t*>(c.bytes.data()), c.bytes.size()});
    // A mismatch ends the test here, before the empty optional could be dereferenced below.
    ASSERT_EQ(from_file.has_value(), c.seconds.has_value()) << c.name;
    ASSERT_EQ(in_memory.has_value(), c.seconds.has_value()) << c.name;
    if (!c.seconds) continue;
    EXPECT_DOUBLE_EQ(*from_file, *c.seconds) << c.name;
    EXPECT_DOUBLE_EQ(*in_memory, *c.seconds) << c.name;
  }
}

}  // namespace
}  // namespace velmo::ownlib
