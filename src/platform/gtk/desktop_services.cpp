#include "platform/gtk/desktop_services.hpp"

#include <gio/gio.h>
#include <gtk/gtk.h>

#include <functional>
#include <memory>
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

// A synchronous call on the session bus; nullptr when it failed. Only asked
// of a service that already runs.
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

namespace {

// One ShowItems request on its way: the bus is reached and the call made
// without waiting, each step on the main loop.
struct ShowItemsRequest {
  std::string uri;
  std::function<void()> if_unanswered;

  static void on_reply(GObject* bus, GAsyncResult* result, gpointer data) {
    std::unique_ptr<ShowItemsRequest> request(static_cast<ShowItemsRequest*>(data));
    g_autoptr(GVariant) reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(bus), result, nullptr);
    if (!reply) request->if_unanswered();
  }

  static void on_bus(GObject*, GAsyncResult* result, gpointer data) {
    std::unique_ptr<ShowItemsRequest> request(static_cast<ShowItemsRequest*>(data));
    g_autoptr(GDBusConnection) bus = g_bus_get_finish(result, nullptr);
    if (!bus) {
      request->if_unanswered();
      return;
    }
    const char* items[] = {request->uri.c_str(), nullptr};
    // The file manager may be started by the bus to answer: the call waits
    // GDBus's default time (-1), which is as long as the bus gives a service
    // to start, before the folder opens instead.
    g_dbus_connection_call(bus, "org.freedesktop.FileManager1", "/org/freedesktop/FileManager1",
                           "org.freedesktop.FileManager1", "ShowItems", g_variant_new("(^ass)", items, ""), nullptr,
                           G_DBUS_CALL_FLAGS_NONE, -1, nullptr, on_reply, request.release());
  }
};

}  // namespace

void BusFileManager::show_item(std::string_view uri, std::function<void()> if_unanswered) {
  auto request = std::make_unique<ShowItemsRequest>(std::string(uri), std::move(if_unanswered));
  g_bus_get(G_BUS_TYPE_SESSION, nullptr, ShowItemsRequest::on_bus, request.release());
}

std::optional<double> DesktopIdleTime::idle_seconds() {
  if (auto seconds = x11_idle_seconds()) return seconds;
  return gnome_idle_seconds();
}

}  // namespace velmo::platform::gtk
