#include "platform/gtk/file_dialogs.hpp"

#include <gtk/gtk.h>

#include <string>

#include "platform/gtk/main_thread.hpp"
#include "platform/gtk/windows.hpp"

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

// GTK's own chooser (the one used without a desktop portal) opens on its file
// list, where a typed "/" opens the location entry while the key is still on
// its way: GTK hands the key on to the entry before it is realized (a
// Gtk-CRITICAL) and the rest of the path races the entry's completion. Opened
// with its location entry shown, as Ctrl+L would, a typed path goes straight
// into the entry.
constexpr const char* kLocationShownKey = "vel-location-shown";

gboolean show_location_entry(gpointer) {
  GList* windows = gtk_window_list_toplevels();
  for (GList* w = windows; w; w = w->next) {
    GObject* dialog = G_OBJECT(w->data);
    if (!GTK_IS_FILE_CHOOSER_DIALOG(dialog) || !gtk_widget_get_visible(GTK_WIDGET(dialog)) ||
        g_object_get_data(dialog, kLocationShownKey))
      continue;
    g_object_set_data(dialog, kLocationShownKey, GINT_TO_POINTER(1));
    GList* children = gtk_container_get_children(GTK_CONTAINER(gtk_dialog_get_content_area(GTK_DIALOG(dialog))));
    for (GList* c = children; c; c = c->next)
      if (GTK_IS_FILE_CHOOSER_WIDGET(c->data)) g_signal_emit_by_name(c->data, "location-popup", "");
    g_list_free(children);
  }
  g_list_free(windows);
  return G_SOURCE_REMOVE;
}

}  // namespace

// Runs a chooser to its answer; the paths it gives are the file system's bytes.
std::vector<std::filesystem::path> FileDialogs::run(std::string_view title, GtkFileChooserAction action, bool several,
                                                    const std::vector<desktop::FileFilter>& filters) {
  const std::string owned_title(title);
  const char* shown_title = owned_title.empty() ? nullptr : owned_title.c_str();
  g_autoptr(GtkFileChooserNative) chooser =
      gtk_file_chooser_native_new(shown_title, windows_.dialog_owner(), action, nullptr, nullptr);
  gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(chooser), TRUE);
  gtk_file_chooser_set_select_multiple(GTK_FILE_CHOOSER(chooser), several);
  for (const desktop::FileFilter& filter : filters) {
    GtkFileFilter* f = gtk_file_filter_new();
    gtk_file_filter_set_name(f, filter.name.c_str());
    for (const std::string& ext : filter.extensions) gtk_file_filter_add_pattern(f, any_case_pattern(ext).c_str());
    gtk_file_chooser_add_filter(GTK_FILE_CHOOSER(chooser), f);  // takes the filter
  }
  std::vector<std::filesystem::path> chosen;
  // Runs once the dialog is shown, inside its run.
  g_idle_add(show_location_entry, nullptr);
  if (gtk_native_dialog_run(GTK_NATIVE_DIALOG(chooser)) == GTK_RESPONSE_ACCEPT) {
    GSList* names = gtk_file_chooser_get_filenames(GTK_FILE_CHOOSER(chooser));
    for (GSList* n = names; n; n = n->next) chosen.emplace_back(static_cast<const char*>(n->data));
    g_slist_free_full(names, g_free);
  }
  return chosen;
}

std::vector<std::filesystem::path> FileDialogs::choose_files(std::string_view title,
                                                             const std::vector<desktop::FileFilter>& filters) {
  return on_main_thread([&] { return run(title, GTK_FILE_CHOOSER_ACTION_OPEN, true, filters); });
}

std::optional<std::filesystem::path> FileDialogs::choose_folder(std::string_view title) {
  auto chosen = on_main_thread([&] { return run(title, GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER, false, {}); });
  if (chosen.empty()) return std::nullopt;
  return chosen.front();
}

std::optional<std::filesystem::path> FileDialogs::choose_file(std::string_view title,
                                                              const std::vector<desktop::FileFilter>& filters) {
  auto chosen = on_main_thread([&] { return run(title, GTK_FILE_CHOOSER_ACTION_OPEN, false, filters); });
  if (chosen.empty()) return std::nullopt;
  return chosen.front();
}

}  // namespace velmo::platform::gtk
