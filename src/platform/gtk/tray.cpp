#include "platform/gtk/tray.hpp"

#include <libayatana-appindicator/app-indicator.h>

#include <array>

#include "shell/app_icons.hpp"
#include "util/data_dir.hpp"

namespace velmo::platform::gtk {

namespace {

struct Item {
  const char* id;
  const char* text;
};

constexpr std::array<Item, 4> kItems = {{
    {"pp", "Play / Pause"},
    {"next", "Next song"},
    {"show", "Show VELMO"},
    {"quit", "Quit"},
}};

// The tray icon, which lives for the rest of the process.
AppIndicator* tray_indicator = nullptr;

}  // namespace

Status build_tray(main::WindowEvents& events) {
  GtkWidget* menu = gtk_menu_new();
  if (!menu) return fail("the tray menu could not be created");
  GtkWidget* show_item = nullptr;
  for (const Item& item : kItems) {
    GtkWidget* entry = gtk_menu_item_new_with_label(item.text);
    if (!entry) return fail("a tray menu item could not be created");
    g_object_set_data(G_OBJECT(entry), "vel-tray-id", const_cast<char*>(item.id));
    g_signal_connect(entry, "activate", G_CALLBACK(+[](GtkMenuItem* chosen, gpointer data) {
                       auto* id = static_cast<const char*>(g_object_get_data(G_OBJECT(chosen), "vel-tray-id"));
                       static_cast<main::WindowEvents*>(data)->on_tray_menu(id);
                     }),
                     &events);
    gtk_menu_shell_append(GTK_MENU_SHELL(menu), entry);
    if (std::string_view(item.id) == "show") show_item = entry;
  }
  gtk_widget_show_all(menu);

  // The icon starts as the desktop's themed audio icon: the program's own is
  // written into the icon theme later in setup.
  AppIndicator* indicator =
      app_indicator_new(kAppIdentifier, "audio-x-generic", APP_INDICATOR_CATEGORY_APPLICATION_STATUS);
  if (!indicator) return fail("the tray icon could not be created");
  app_indicator_set_title(indicator, "VELMO");
  app_indicator_set_menu(indicator, GTK_MENU(menu));
  // The desktop opens the menu on a click of its own; the icon's other click
  // does what "Show VELMO" does.
  app_indicator_set_secondary_activate_target(indicator, show_item);
  app_indicator_set_status(indicator, APP_INDICATOR_STATUS_ACTIVE);
  tray_indicator = indicator;
  return {};
}

void show_tray_logo(const std::filesystem::path& icon_theme_dir) {
  if (!tray_indicator) return;
  app_indicator_set_icon_theme_path(tray_indicator, icon_theme_dir.c_str());
  const std::string name(shell::kIconName);
  app_indicator_set_icon_full(tray_indicator, name.c_str(), "VELMO");
}

}  // namespace velmo::platform::gtk
