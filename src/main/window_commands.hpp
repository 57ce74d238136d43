#pragma once
// What the pages may ask of the windows: minimise, maximise, full screen,
// always-on-top, dragging, page zoom and mini mode of the frameless "main"
// window; the splash text and the hand-over; close and quit; the pop-out
// lyrics and manual windows. A window that does not exist is left alone and
// the command answers as usual.
#include <mutex>
#include <string>
#include <string_view>

#include "main/mini_restore.hpp"
#include "main/window_events.hpp"
#include "desktop/window_host.hpp"

namespace velmo::main {

// The splash text holds at most this many characters (Unicode scalar values).
inline constexpr std::size_t kSplashTextChars = 80;
inline constexpr double kMinZoom = 0.5;
inline constexpr double kMaxZoom = 2.0;
// Mini sizes below these (logical pixels) keep the current size.
inline constexpr double kMiniMinWidth = 50;
inline constexpr double kMiniMinHeight = 20;

class WindowCommands {
 public:
  WindowCommands(desktop::WindowHost& host, WindowEvents& events, MiniRestore& mini)
      : host_(host), events_(events), mini_(mini) {}

  desktop::WindowHost& host() { return host_; }

  void minimize();
  // Restores a maximized "main"; maximizes it otherwise (also when unsure).
  void toggle_max();
  bool is_fullscreen();
  void set_fullscreen(bool on);
  void set_on_top(bool on);
  void start_drag();
  // Sets the zoom of the calling window's page, held within 0.5 .. 2.0.
  void text_zoom(std::string_view window, double k);

  // Starts (on) or ends the hidden web view the visual presets of the
  // player's page draw in. Only "main" has one; a channel name is a short
  // word of letters, digits and dashes.
  Status visuals_host(std::string_view window, std::string_view channel, bool on);

  // On: the first call keeps the place, size and maximized state of "main"
  // and takes away its frame, minimum size and resize edges; every call sets
  // the size when it is at least 50 x 20. Off gives back what was kept.
  void set_mini(bool on, double width, double height);

  void app_ready() { events_.finish_splash(); }
  void splash_set(std::string_view text);
  std::string splash_text() const;

  // Asks "main" to close the way its close button would.
  void close_main();
  void quit() { events_.end_process(); }

  // Re-shows the window when it exists, else creates it; a failed creation
  // (or, for the manual, a failed show) is the command's failure.
  Status lyrics_popout();
  Status manual_open();

 private:
  desktop::WindowHost& host_;
  WindowEvents& events_;
  MiniRestore& mini_;
  mutable std::mutex splash_mutex_;
  std::string splash_status_;
};

}  // namespace velmo::main
