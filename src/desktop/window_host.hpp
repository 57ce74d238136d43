#pragma once
// The program's windows as the shell's logic sees them: requests and
// questions addressed by window label. The GTK program carries them out on
// its main thread (a call from another thread waits there for the answer);
// tests hand in a recording stand-in. A request to a window that does not
// exist fails, and callers discard such failures.
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>

#include "util/result.hpp"

namespace velmo::desktop {

struct Point {
  int32_t x = 0;
  int32_t y = 0;
  bool operator==(const Point&) const = default;
};

struct Size {
  uint32_t width = 0;
  uint32_t height = 0;
  bool operator==(const Size&) const = default;
};

struct Rect {
  Point position;
  Size size;
};

// Sizes the page and the configuration give are logical pixels; what a window
// reports about itself is physical pixels (logical times the monitor's scale).
enum class Unit { Logical, Physical };

class WindowHost {
 public:
  virtual ~WindowHost() = default;

  virtual bool exists(std::string_view label) = 0;

  // Questions. Positions and sizes are physical pixels; the outer rectangle is
  // the whole window, the inner size its page area.
  virtual Result<bool> is_visible(std::string_view label) = 0;
  virtual Result<bool> is_maximized(std::string_view label) = 0;
  virtual Result<bool> is_fullscreen(std::string_view label) = 0;
  // Whether the user can resize the window by dragging its edges.
  virtual Result<bool> is_resizable(std::string_view label) = 0;
  virtual Result<Point> outer_position(std::string_view label) = 0;
  virtual Result<Size> outer_size(std::string_view label) = 0;
  virtual Result<Size> inner_size(std::string_view label) = 0;
  // The work area (the monitor without panels) of the monitor holding the window.
  virtual Result<Rect> work_area(std::string_view label) = 0;

  // Requests.
  virtual Status show(std::string_view label) = 0;
  virtual Status unminimize(std::string_view label) = 0;
  virtual Status focus(std::string_view label) = 0;
  virtual Status minimize(std::string_view label) = 0;
  virtual Status maximize(std::string_view label) = 0;
  virtual Status unmaximize(std::string_view label) = 0;
  virtual Status set_fullscreen(std::string_view label, bool on) = 0;
  virtual Status set_always_on_top(std::string_view label, bool on) = 0;
  // The desktop's move-the-window drag, following the pressed mouse button.
  virtual Status start_move_drag(std::string_view label) = 0;
  // The same request as the window's own close button.
  virtual Status request_close(std::string_view label) = 0;
  virtual Status destroy(std::string_view label) = 0;
  virtual Status set_resizable(std::string_view label, bool on) = 0;
  virtual Status set_decorations(std::string_view label, bool on) = 0;
  // Logical pixels; nullopt removes the minimum.
  virtual Status set_min_inner_size(std::string_view label, std::optional<Size> size) = 0;
  virtual Status set_inner_size(std::string_view label, Size size, Unit unit) = 0;
  virtual Status set_outer_position(std::string_view label, Point physical) = 0;
  // The page zoom of the window's web view.
  virtual Status set_zoom(std::string_view label, double factor) = 0;
  // On: starts the hidden web view the visual presets draw in for window
  // `label`'s page, ending the one before; `channel` names their link. Off:
  // ends that view, and with its web process any frame it is still in.
  virtual Status visuals_host(std::string_view label, std::string_view channel, bool on) = 0;
  // Creates a window made on demand ("lyrics", "manual") from its configuration.
  virtual Status create(std::string_view label) = 0;

  // Ends the event loop; the process then exits with `code`.
  virtual void exit(int code) = 0;
  // Runs `work` on the main thread once `delay` has passed.
  virtual void after(std::chrono::milliseconds delay, std::function<void()> work) = 0;
  // Runs `work` on a thread of its own and returns when it has finished; the
  // windows keep answering the user meanwhile.
  virtual void run_off_main(std::function<void()> work) = 0;
};

}  // namespace velmo::desktop
