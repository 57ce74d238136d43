// A file manager on the session bus that takes org.freedesktop.FileManager1
// ShowItems requests: it notes each request's first item, one a line, in the
// file named by its argument. An item whose address holds "unanswered" is
// never answered, as by a file manager that hangs; any other is refused at
// once, as by one that cannot show it. Prints "ready" once it owns the name.
#include <gio/gio.h>

#include <cstdio>
#include <fstream>
#include <string>

namespace {

constexpr const char* kInterface =
    "<node><interface name='org.freedesktop.FileManager1'>"
    "<method name='ShowItems'><arg type='as' direction='in'/><arg type='s' direction='in'/></method>"
    "</interface></node>";

std::string record_file;

void on_call(GDBusConnection*, const char*, const char*, const char*, const char*, GVariant* parameters,
             GDBusMethodInvocation* invocation, gpointer) {
  g_autofree const char** items = nullptr;
  const char* startup_id = nullptr;
  g_variant_get(parameters, "(^a&s&s)", &items, &startup_id);
  const std::string first = items && items[0] ? items[0] : "";
  std::ofstream(record_file, std::ios::app) << first << '\n';
  // Kept unanswered for the rest of the run: the caller waits in vain.
  if (first.find("unanswered") != std::string::npos) return;
  g_dbus_method_invocation_return_dbus_error(invocation, "org.freedesktop.DBus.Error.Failed", "cannot show it");
}

const GDBusInterfaceVTable kVTable = {on_call, nullptr, nullptr, {}};

void on_bus(GDBusConnection* bus, const char*, gpointer info) {
  auto* interface = static_cast<GDBusNodeInfo*>(info)->interfaces[0];
  if (!g_dbus_connection_register_object(bus, "/org/freedesktop/FileManager1", interface, &kVTable, nullptr, nullptr,
                                         nullptr))
    std::exit(1);
}

void on_name(GDBusConnection*, const char*, gpointer) {
  std::puts("ready");
  std::fflush(stdout);
}

void on_name_lost(GDBusConnection*, const char*, gpointer) { std::exit(1); }

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  record_file = argv[1];
  GDBusNodeInfo* info = g_dbus_node_info_new_for_xml(kInterface, nullptr);
  g_bus_own_name(G_BUS_TYPE_SESSION, "org.freedesktop.FileManager1", G_BUS_NAME_OWNER_FLAGS_NONE, on_bus, on_name,
                 on_name_lost, info, nullptr);
  g_main_loop_run(g_main_loop_new(nullptr, false));
}
