#pragma once
// The native file and folder pickers (the desktop's portal where there is
// one, GTK's own chooser otherwise), each modal until the user answers.
#include "desktop/dialogs.hpp"

namespace velmo::platform::gtk {

class FileDialogs : public desktop::Dialogs {
 public:
  std::vector<std::filesystem::path> choose_files(std::string_view title,
                                                  const std::vector<desktop::FileFilter>& filters) override;
  std::optional<std::filesystem::path> choose_folder(std::string_view title) override;
  std::optional<std::filesystem::path> choose_file(std::string_view title,
                                                   const std::vector<desktop::FileFilter>& filters) override;
};

}  // namespace velmo::platform::gtk
