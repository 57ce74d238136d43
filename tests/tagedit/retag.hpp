#pragma once
// Sets up a test song's tags with the tag library itself.
#include <gtest/gtest.h>
#include <taglib/mpegfile.h>

#include <filesystem>
#include <functional>

namespace velmo::tagedit::testing {

// Rewrites an mp3's tags: `fill` sets what the kinds in `kinds` hold; every
// other tag is stripped.
inline void retag_mp3(const std::filesystem::path& path, int kinds,
                      const std::function<void(TagLib::MPEG::File&)>& fill) {
  TagLib::MPEG::File file(path.c_str());
  fill(file);
  ASSERT_TRUE(file.save(kinds, TagLib::File::StripOthers, TagLib::ID3v2::v4, TagLib::File::DoNotDuplicate));
}

}  // namespace velmo::tagedit::testing
