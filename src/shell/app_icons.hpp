#pragma once
// The program's icon as the desktop finds it by name: one PNG per size in the
// user's hicolor theme under the data base, beside the desktop entry that
// names it.
#include <array>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>

#include "util/result.hpp"

namespace velmo::shell {

inline constexpr std::string_view kIconName = "com.velmo.player";
inline constexpr std::array<int, 8> kIconSizes = {16, 24, 32, 48, 64, 128, 256, 512};

// The asset-table path of the logo picture `size` pixels square.
std::string icon_asset_path(int size);

struct IconPicture {
  int size;
  std::span<const unsigned char> png;
};

// Writes icons/hicolor/<n>x<n>/apps/com.velmo.player.png under `data_base`
// for each picture whose file is missing or holds other bytes; a file that
// already matches is left untouched. Answers the "icons" folder (the theme
// path a tray icon looks its name up in), or the first write's failure.
Result<std::filesystem::path> write_hicolor_icons(const std::filesystem::path& data_base,
                                                  std::span<const IconPicture> pictures);

}  // namespace velmo::shell
