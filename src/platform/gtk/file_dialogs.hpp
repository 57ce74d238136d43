#pragma once
// The native file and folder pickers (the desktop's portal where there is
// one, GTK's own chooser otherwise), each modal to the player's window until
// the user answers.
#include <gtk/gtk.h>

#include "desktop/dialogs.hpp"

namespace velmo::platform::gtk {

class Windows;

class FileDialogs : public desktop::Dialogs {
 public:
  explicit FileDialogs(const Windows& windows) : windows_(windows) {}
  std::vector<std::filesystem::path> choose_files(std::string_view title,
                                                  const std::vector<desktop::FileFilter>& filters) override;
  std::optional<std::filesystem::path> choose_folder(std::string_view title) override;
  std::optional<std::filesystem::path> choose_file(std::string_view title,
                                                   const std::vector<desktop::FileFilter>& filters) override;

 private:
  std::vector<std::filesystem::path> run(std::string_view title, GtkFileChooserAction action, bool several,
                                         const std::vector<desktop::FileFilter>& filters);

  const Windows& windows_;
};

}  // namespace velmo::platform::gtk
