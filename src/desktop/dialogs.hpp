#pragma once
// The native file and folder pickers. Each call is modal and returns when the
// user has chosen or cancelled.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velmo::desktop {

// The dialogs' titles, each naming what the dialog is for.
inline constexpr std::string_view kAddSongsTitle = "Add songs";
inline constexpr std::string_view kAddFolderTitle = "Add a folder";
inline constexpr std::string_view kChoosePictureTitle = "Choose a picture";

struct FileFilter {
  std::string name;                     // "Audio"
  std::vector<std::string> extensions;  // without the dot, matched in any case
};

class Dialogs {
 public:
  virtual ~Dialogs() = default;
  // Empty when cancelled.
  virtual std::vector<std::filesystem::path> choose_files(std::string_view title,
                                                          const std::vector<FileFilter>& filters) = 0;
  virtual std::optional<std::filesystem::path> choose_folder(std::string_view title) = 0;
  virtual std::optional<std::filesystem::path> choose_file(std::string_view title,
                                                           const std::vector<FileFilter>& filters) = 0;
};

}  // namespace velmo::desktop
