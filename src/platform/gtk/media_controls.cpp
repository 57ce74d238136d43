/*
 * Publishes an MPRIS2 player on D-Bus, through which the desktop presses media buttons and reads
 * the playback state. install registers two interfaces on one object and then claims the bus name;
 * calls then reach on_method and on_get_property, which find the MediaControls through their user
 * data. In the other direction, set passes the keep-awake request on and announces a changed state
 * with a signal. A nonzero id marks something still registered, which unregister undoes.
 */
#include "platform/gtk/media_controls.hpp"

#include <fmt/format.h>

#include <cstring>
#include <exception>

#include "diag/diag_log.hpp"
#include "platform/gtk/main_thread.hpp"
#include "platform/gtk/owned.hpp"

namespace velmo::platform::gtk {

namespace {

constexpr const char* kBusName = "org.mpris.MediaPlayer2.velmo";
constexpr const char* kObjectPath = "/org/mpris/MediaPlayer2";
constexpr const char* kRootInterface = "org.mpris.MediaPlayer2";
constexpr const char* kPlayerInterface = "org.mpris.MediaPlayer2.Player";

// install picks the interfaces by position, so the root one must stay first and the player one
// second. Names and types here must match what root_property and player_property return.
constexpr const char* kIntrospection = R"(<node>
  <interface name="org.mpris.MediaPlayer2">
    <method name="Raise"/>
    <method name="Quit"/>
    <property name="CanQuit" type="b" access="read"/>
    <property name="CanRaise" type="b" access="read"/>
    <property name="HasTrackList" type="b" access="read"/>
    <property name="Identity" type="s" access="read"/>
    <property name="DesktopEntry" type="s" access="read"/>
    <property name="SupportedUriSchemes" type="as" access="read"/>
    <property name="SupportedMimeTypes" type="as" access="read"/>
  </interface>
  <interface name="org.mpris.MediaPlayer2.Player">
    <method name="Next"/>
    <method name="Previous"/>
    <method name="Pause"/>
    <method name="PlayPause"/>
    <method name="Stop"/>
    <method name="Play"/>
    <method name="Seek"><arg direction="in" type="x" name="Offset"/></method>
    <method name="SetPosition"><arg direction="in" type="o" name="TrackId"/><arg direction="in" type="x" name="Position"/></method>
    <method name="OpenUri"><arg direction="in" type="s" name="Uri"/></method>
    <signal name="Seeked"><arg type="x" name="Position"/></signal>
    <property name="PlaybackStatus" type="s" access="read"/>
    <property name="Rate" type="d" access="read"/>
    <property name="Metadata" type="a{sv}" access="read"/>
    <property name="Volume" type="d" access="read"/>
    <property name="Position" type="x" access="read"/>
    <property name="MinimumRate" type="d" access="read"/>
    <property name="MaximumRate" type="d" access="read"/>
    <property name="CanGoNext" type="b" access="read"/>
    <property name="CanGoPrevious" type="b" access="read"/>
    <property name="CanPlay" type="b" access="read"/>
    <property name="CanPause" type="b" access="read"/>
    <property name="CanSeek" type="b" access="read"/>
    <property name="CanControl" type="b" access="read"/>
  </interface>
</node>)";

MediaControls& self_of(gpointer data) { return *static_cast<MediaControls*>(data); }

void on_method(GDBusConnection*, const char*, const char*, const char* interface, const char* method, GVariant*,
               GDBusMethodInvocation* invocation, gpointer data) {
  // GLib's C code calls this, and an exception must not pass through it. A failed press is logged,
  // and the desktop still gets its reply.
  try {
    // Raise and Quit belong to the root interface, so they do nothing here, in keeping with
    // CanRaise and CanQuit being false.
    if (std::strcmp(interface, kPlayerInterface) == 0) (void)self_of(data).buttons().press(method);
  } catch (const std::exception& e) {
    diag::write_diag_line(fmt::format("media controls: {} failed: {}", method, e.what()));
  }
  // Each call must be answered exactly once, or its sender waits until it times out; null stands
  // for an empty result.
  g_dbus_method_invocation_return_value(invocation, nullptr);
}

GVariant* empty_strings() { return g_variant_new_strv(nullptr, 0); }

GVariant* root_property(const char* name) {
  if (std::strcmp(name, "CanQuit") == 0 || std::strcmp(name, "CanRaise") == 0 ||
      std::strcmp(name, "HasTrackList") == 0)
    return g_variant_new_boolean(FALSE);
  if (std::strcmp(name, "Identity") == 0) return g_variant_new_string("VELMO");
  if (std::strcmp(name, "DesktopEntry") == 0) return g_variant_new_string("com.velmo.player");
  // What remains are SupportedUriSchemes and SupportedMimeTypes, both string arrays. GDBus turns
  // away names that the XML does not declare, so a property added there needs its own branch here
  // if its type differs.
  return empty_strings();
}

GVariant* player_property(MediaControls& self, const char* name) {
  // The status is copied into a std::string because GLib needs a terminated text; the variant
  // makes its own copy before the temporary goes.
  if (std::strcmp(name, "PlaybackStatus") == 0)
    return g_variant_new_string(std::string(self.buttons().playback_status()).c_str());
  if (std::strcmp(name, "Metadata") == 0) return g_variant_new_array(G_VARIANT_TYPE("{sv}"), nullptr, 0);
  if (std::strcmp(name, "Position") == 0) return g_variant_new_int64(0);
  // With the lowest and highest rate both 1.0, clients are told that the speed cannot change.
  if (std::strcmp(name, "Rate") == 0 || std::strcmp(name, "Volume") == 0 || std::strcmp(name, "MinimumRate") == 0 ||
      std::strcmp(name, "MaximumRate") == 0)
    return g_variant_new_double(1.0);
  // Seeking is the pages' own; every other control is offered.
  return g_variant_new_boolean(std::strcmp(name, "CanSeek") != 0);
}

GVariant* on_get_property(GDBusConnection*, const char*, const char*, const char* interface, const char* name,
                          GError**, gpointer data) {
  if (std::strcmp(interface, kRootInterface) == 0) return root_property(name);
  return player_property(self_of(data), name);
}

// There is no setter, since the XML declares each property read-only.
const GDBusInterfaceVTable kVTable = {on_method, on_get_property, nullptr, {}};

}  // namespace

MediaControls::~MediaControls() { unregister(); }

void MediaControls::install(GDBusConnection* bus, thumbbar::MediaButtons::Callback callback) {
  // Comes before the check below, so the buttons get their callback even without a bus or when the
  // player is already published.
  buttons_.install(std::move(callback));
  if (!bus || bus_) return;
  g_autoptr(GError) error = nullptr;
  g_autoptr(GDBusNodeInfo) node = g_dbus_node_info_new_for_xml(kIntrospection, &error);
  if (node) {
    // A reference of our own keeps the connection usable until unregister has taken everything off
    // it.
    bus_ = G_DBUS_CONNECTION(g_object_ref(bus));
    root_id_ = g_dbus_connection_register_object(bus_, kObjectPath, node->interfaces[0], &kVTable, this, nullptr, &error);
    if (root_id_)
      player_id_ =
          g_dbus_connection_register_object(bus_, kObjectPath, node->interfaces[1], &kVTable, this, nullptr, &error);
  }
  // player_id_ is still 0 whichever step failed: parsing the XML, the root interface or the player
  // interface. unregister then takes back whatever did succeed, and since bus_ is null again, a
  // later install can retry.
  if (!player_id_) {
    diag::write_diag_line(fmt::format("media controls: {}", error ? error->message : "cannot be published"));
    unregister();
    return;
  }
  // The name is claimed last, so a client that sees it appear finds both interfaces in place.
  name_id_ = g_bus_own_name_on_connection(bus_, kBusName, G_BUS_NAME_OWNER_FLAGS_NONE, nullptr, nullptr, nullptr,
                                          nullptr);
}

// inner_ is called on the caller's thread each time, while buttons_ is touched only on the main
// thread. A second set(true) in a row therefore reaches inner_ but sends no signal. Another thread
// waits here until the main loop has run the lambda, so the main thread must not be waiting for
// that thread.
void MediaControls::set(bool on) {
  inner_.set(on);
  on_main_thread([&] {
    if (buttons_.playing() == on) return;
    buttons_.set_playing(on);
    announce_status();
  });
}

void MediaControls::announce_status() {
  // Without a published player the new state simply stays in buttons_, where player_property reads
  // it if one is published later.
  if (!player_id_) return;
  GVariantBuilder changed;
  g_variant_builder_init(&changed, G_VARIANT_TYPE("a{sv}"));
  g_variant_builder_add(&changed, "{sv}", "PlaybackStatus",
                        g_variant_new_string(std::string(buttons_.playback_status()).c_str()));
  // The signal carries the new value itself, so its last part, the list of properties to be
  // fetched again, is empty. g_variant_new consumes the builder and the floating variants, which
  // leaves nothing to free.
  g_dbus_connection_emit_signal(bus_, nullptr, kObjectPath, "org.freedesktop.DBus.Properties", "PropertiesChanged",
                                g_variant_new("(sa{sv}@as)", kPlayerInterface, &changed, empty_strings()), nullptr);
}

// Undoes install in reverse: the name goes first, and the connection last because the calls before
// it need it. Each field is cleared as it is used, so the destructor can run this again after a
// failed install.
void MediaControls::unregister() {
  if (name_id_) g_bus_unown_name(std::exchange(name_id_, 0u));
  if (player_id_) g_dbus_connection_unregister_object(bus_, std::exchange(player_id_, 0u));
  if (root_id_) g_dbus_connection_unregister_object(bus_, std::exchange(root_id_, 0u));
  if (bus_) g_object_unref(std::exchange(bus_, nullptr));
}

}  // namespace velmo::platform::gtk
