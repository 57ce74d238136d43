#include "platform/gtk/desktop_opener.hpp"

#include <gio/gio.h>

#include <string>

namespace velmo::platform::gtk {

Status DesktopOpener::open_uri(std::string_view uri) {
  GError* error = nullptr;
  const std::string owned(uri);
  if (!g_app_info_launch_default_for_uri(owned.c_str(), nullptr, &error)) {
    std::string why = error ? error->message : "the desktop could not open it";
    g_clear_error(&error);
    return fail(why);
  }
  return {};
}

}  // namespace velmo::platform::gtk
