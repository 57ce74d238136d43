#include "platform/gtk/desktop_services.hpp"

#include <gio/gio.h>
#include <gtk/gtk.h>

#include <string>

// Xlib defines `Status` as a macro, which would hide the program's own type.
#include <X11/extensions/scrnsaver.h>
#include <gdk/gdkx.h>
#undef Status

#include "platform/gtk/main_thread.hpp"
#include "platform/gtk/owned.hpp"

namespace velmo::platform::gtk {

namespace {

constexpr int kBusTimeoutMs = 3000;

// A synchronous call on the session bus; nullptr when it failed.
// A file manager may be started by the bus to answer; the idle monitor is
// only asked when it already runs.
GVariant* call_session(const char* name, const char* object, const char* interface, const char* method,
                       GVariant* args, const GVariantType* reply, GDBusCallFlags flags, GError** error) {
  g_autoptr(GDBusConnection) bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, error);
  if (!bus) {
    if (args) g_variant_unref(g_variant_ref_sink(args));
    return nullptr;
  }
  return g_dbus_connection_call_sync(bus, name, object, interface, method, args, reply,
                                     flags, kBusTimeoutMs, nullptr, error);
}

std::optional<double> x11_idle_seconds() {
  return on_main_thread([]() -> std::optional<double> {
    GdkDisplay* display = gdk_display_get_default();
    if (!display || !GDK_IS_X11_DISPLAY(display)) return std::nullopt;
    Display* x = gdk_x11_display_get_xdisplay(display);
    int event_base = 0, error_base = 0;
    if (!XScreenSaverQueryExtension(x, &event_base, &error_base)) return std::nullopt;
    XScreenSaverInfo* info = XScreenSaverAllocInfo();
    if (!info) return std::nullopt;
    std::optional<double> seconds;
    if (XScreenSaverQueryInfo(x, DefaultRootWindow(x), info)) seconds = double(info->idle) / 1000.0;
    XFree(info);
    return seconds;
  });
}

std::optional<double> gnome_idle_seconds() {
  g_autoptr(GError) error = nullptr;
  g_autoptr(GVariant) reply =
      call_session("org.gnome.Mutter.IdleMonitor", "/org/gnome/Mutter/IdleMonitor/Core",
                   "org.gnome.Mutter.IdleMonitor", "GetIdletime", nullptr, G_VARIANT_TYPE("(t)"), G_DBUS_CALL_FLAGS_NO_AUTO_START, &error);
  if (!reply) return std::nullopt;
  guint64 ms = 0;
  g_variant_get(reply, "(t)", &ms);
  return double(ms) / 1000.0;
}

}  // namespace

Status GioTrash::trash(const std::filesystem::path& file) {
  g_autoptr(GFile) target = g_file_new_for_path(file.c_str());
  g_autoptr(GError) error = nullptr;
  if (!g_file_trash(target, nullptr, &error)) return fail(error ? error->message : "the file could not be trashed");
  return {};
}

Status BusFileManager::show_item(std::string_view uri) {
  const std::string item(uri);
  const char* items[] = {item.c_str(), nullptr};
  g_autoptr(GError) error = nullptr;
  g_autoptr(GVariant) reply =
      call_session("org.freedesktop.FileManager1", "/org/freedesktop/FileManager1", "org.freedesktop.FileManager1",
                   "ShowItems", g_variant_new("(^ass)", items, ""), nullptr, G_DBUS_CALL_FLAGS_NONE, &error);
  if (!reply) return fail(error ? error->message : "no file manager answered");
  return {};
}

std::optional<double> DesktopIdleTime::idle_seconds() {
  if (auto seconds = x11_idle_seconds()) return seconds;
  return gnome_idle_seconds();
}

}  // namespace velmo::platform::gtk
