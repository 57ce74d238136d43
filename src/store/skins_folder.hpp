#pragma once
// Skin files (wsz or zip) that the user drops into the player's skins folder,
// plus those of the server edition's skins folder beside the data folder.
#include <filesystem>
#include <string>
#include <vector>

namespace velmo::desktop {
class Opener;
}

namespace velmo::store {

// Full paths of the skin files of both folders, sorted without regard to
// case (sort_ignoring_case); missing or unreadable folders add nothing.
std::vector<std::string> list_skins(const std::filesystem::path& data_dir);

// Opens the player's skins folder in the file manager without waiting; a
// missing desktop or a failed start is ignored.
void open_skins_folder(const std::filesystem::path& data_dir, desktop::Opener* opener);

}  // namespace velmo::store
