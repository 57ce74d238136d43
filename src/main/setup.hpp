#pragma once
// The setup that runs once on the main thread when windows "main" and
// "splash" exist. The order carries weight: the log banner is the run's first
// line, written after the week-old logs are gone; the data folder is created
// and the former product's data taken over before anything opens its files in
// it; the splash fallback is armed before the slower steps.
#include <filesystem>
#include <memory>

#include "lyrics/lookup.hpp"
#include "command/app_services.hpp"
#include "update/update_source.hpp"
#include "media/media_server.hpp"
#include "netlib/net_client.hpp"
#include "ownlib/own_lib.hpp"
#include "store/store.hpp"
#include "util/result.hpp"

namespace velmo::main {

// The desktop side of setup, implemented by the GTK program (and by a
// recording stand-in in tests).
class SetupHost {
 public:
  virtual ~SetupHost() = default;
  // Keeps the heartbeat stamped from the event loop and starts the watchdog.
  virtual void start_watchdog() = 0;
  // The only step whose failure ends setup.
  virtual Status build_tray() = 0;
  virtual void install_thumb_buttons() = 0;
  virtual void start_splash_fallback() = 0;
  virtual void set_window_icons() = 0;
  // Starts the desktop registration on a thread of its own, never joined.
  virtual void start_registration(const std::filesystem::path& data_dir) = 0;
  // Serves "/{token}/{name}..." of the media server through `route`.
  virtual void add_media_route(std::string name, media::MediaRoute route) = 0;
};

// What setup opens, owned by the program for the whole run: the two states
// handed to commands, the music-server client that `AppServices::server`
// points at, the lyrics service that `AppServices::lyrics` points at, and
// the update source that `AppServices::update_source` points at.
struct ManagedStates {
  std::unique_ptr<store::Store> store;
  std::unique_ptr<ownlib::OwnLib> own;
  std::unique_ptr<netlib::NetClient> server;
  lyrics::LyricsService lyrics;
  update::UpdateSource update;
};

// Runs setup in order; fails only when the tray cannot be built, with the
// tray's error. Every other step goes on after its own failure. What it
// opens goes into `states`, and `app` is pointed at it.
Status setup_app(SetupHost& host, command::AppServices& app, ManagedStates& states);

}  // namespace velmo::main
