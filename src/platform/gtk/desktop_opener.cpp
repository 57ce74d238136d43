/*
 * Launches a URI with the desktop's default handler through GIO, passing on GIO's own message when
 * the launch fails.
 */
#include "platform/gtk/desktop_opener.hpp"

#include <gio/gio.h>

#include <string>

#include "platform/gtk/page_renderer_env.hpp"

namespace velmo::platform::gtk {

Status DesktopOpener::open_uri(std::string_view uri) {
  GError* error = nullptr;
  // GIO takes a null-terminated string, which a string_view does not promise.
  const std::string owned(uri);
  g_autoptr(GAppLaunchContext) context = g_app_launch_context_new();
  give_user_environment(context);
  if (!g_app_info_launch_default_for_uri(owned.c_str(), context, &error)) {
    std::string why = error ? error->message : "the desktop could not open it";
    g_clear_error(&error);
    return fail(why);
  }
  return {};
}

}  // namespace velmo::platform::gtk
