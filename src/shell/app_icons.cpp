/*
 * Puts the program's icons into a hicolor theme folder, one PNG per size. Files that already hold
 * the right bytes are left untouched, so repeated calls write nothing new.
 */
#include "shell/app_icons.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <system_error>

#include "util/atomic_file.hpp"
#include "util/os_error.hpp"

namespace velmo::shell {

namespace fs = std::filesystem;

namespace {

// True when `file` holds exactly `bytes`; a file of another size is not read.
bool holds(const fs::path& file, std::span<const unsigned char> bytes) {
  std::error_code ec;
  // A missing file sets `ec` and so counts as different.
  if (fs::file_size(file, ec) != bytes.size() || ec) return false;
  std::ifstream in(file, std::ios::binary);
  // Both ends are given, so a file that ends early or runs on is unequal too.
  return std::equal(bytes.begin(), bytes.end(), std::istreambuf_iterator<char>(in),
                    std::istreambuf_iterator<char>(),
                    [](unsigned char a, char b) { return a == static_cast<unsigned char>(b); });
}

}  // namespace

std::string icon_asset_path(int size) { return fmt::format("/assets/icons/logo-{}.png", size); }

// Returns the "icons" folder above the theme. The first failure ends the call, and icons written
// before it stay.
Result<fs::path> write_hicolor_icons(const fs::path& data_base, std::span<const IconPicture> pictures) {
  const fs::path icons = data_base / "icons";
  for (const IconPicture& picture : pictures) {
    // Size 48 gives icons/hicolor/48x48/apps.
    const fs::path folder = icons / "hicolor" / fmt::format("{0}x{0}", picture.size) / "apps";
    const fs::path file = folder / fmt::format("{}.png", kIconName);
    if (holds(file, picture.png)) continue;
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec) return fail(fmt::format("{}: {}", folder.native(), os_error_text(ec)));
    const std::string_view bytes(reinterpret_cast<const char*>(picture.png.data()), picture.png.size());
    // Written atomically, so that a reader doesn't meet half a picture.
    if (auto written = write_file_atomically(file, bytes); !written) return std::unexpected(written.error());
  }
  return icons;
}

}  // namespace velmo::shell
