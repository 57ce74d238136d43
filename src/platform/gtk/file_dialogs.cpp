#include "platform/gtk/file_dialogs.hpp"

#include <gtk/gtk.h>

#include <string>

#include "platform/gtk/main_thread.hpp"

namespace velmo::platform::gtk {

namespace {

// "mp3" becomes "*.[mM][pP]3", so the filter takes the extension in any case.
std::string any_case_pattern(std::string_view extension) {
  std::string pattern = "*.";
  for (char c : extension) {
    const char lower = static_cast<char>(g_ascii_tolower(c)), upper = static_cast<char>(g_ascii_toupper(c));
    if (lower == upper) {
      pattern += c;
    } else {
      pattern += {'[', lower, upper, ']'};
    }
  }
  return pattern;
}

// Runs a chooser to its answer; the paths it gives are the file system's bytes.
std::vector<std::filesystem::path> run_chooser(std::string_view title, GtkFileChooserAction action, bool several,
                                               const std::vector<desktop::FileFilter>& filters) {
  const std::string owned_title(title);
  const char* shown_title = owned_title.empty() ? nullptr : owned_title.c_str();
  g_autoptr(GtkFileChooserNative) chooser = gtk_file_chooser_native_new(shown_title, nullptr, action, nullptr, nullptr);
  gtk_file_chooser_set_select_multiple(GTK_FILE_CHOOSER(chooser), several);
  for (const desktop::FileFilter& filter : filters) {
    GtkFileFilter* f = gtk_file_filter_new();
    gtk_file_filter_set_name(f, filter.name.c_str());
    for (const std::string& ext : filter.extensions) gtk_file_filter_add_pattern(f, any_case_pattern(ext).c_str());
    gtk_file_chooser_add_filter(GTK_FILE_CHOOSER(chooser), f);  // takes the filter
  }
  std::vector<std::filesystem::path> chosen;
  if (gtk_native_dialog_run(GTK_NATIVE_DIALOG(chooser)) == GTK_RESPONSE_ACCEPT) {
    GSList* names = gtk_file_chooser_get_filenames(GTK_FILE_CHOOSER(chooser));
    for (GSList* n = names; n; n = n->next) chosen.emplace_back(static_cast<const char*>(n->data));
    g_slist_free_full(names, g_free);
  }
  return chosen;
}

}  // namespace

std::vector<std::filesystem::path> FileDialogs::choose_files(std::string_view title,
                                                             const std::vector<desktop::FileFilter>& filters) {
  return on_main_thread([&] { return run_chooser(title, GTK_FILE_CHOOSER_ACTION_OPEN, true, filters); });
}

std::optional<std::filesystem::path> FileDialogs::choose_folder(std::string_view title) {
  auto chosen = on_main_thread([&] { return run_chooser(title, GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER, false, {}); });
  if (chosen.empty()) return std::nullopt;
  return chosen.front();
}

std::optional<std::filesystem::path> FileDialogs::choose_file(std::string_view title,
                                                              const std::vector<desktop::FileFilter>& filters) {
  auto chosen = on_main_thread([&] { return run_chooser(title, GTK_FILE_CHOOSER_ACTION_OPEN, false, filters); });
  if (chosen.empty()) return std::nullopt;
  return chosen.front();
}

}  // namespace velmo::platform::gtk
