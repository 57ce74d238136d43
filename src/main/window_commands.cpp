/*
 * Turns the pages' window requests into calls on the window host, mostly for the main window.
 * Methods that return nothing drop the host's errors, while those that return a Status pass on the
 * failures that matter to the caller. Two pieces of state outlive a call, each under its own
 * mutex: the record that mini mode takes on entry and uses up on leaving, and the splash text.
 */
#include "main/window_commands.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "main/app_config.hpp"
#include "util/utf8.hpp"

namespace velmo::main {

namespace {

constexpr std::string_view kLyricsWindow = "lyrics";
constexpr std::string_view kManualWindow = "manual";

// Rounds halves away from zero (320.5 gives 321) and caps at the largest uint32_t, since
// converting a larger double is undefined. Negative values and NaN must be kept out by the caller;
// the minimum test in set_mini turns NaN away.
uint32_t to_pixels(double logical) {
  return static_cast<uint32_t>(std::min(std::round(logical), double{std::numeric_limits<uint32_t>::max()}));
}

// The configured minimum size of "main", given back when mini mode ends.
std::optional<desktop::Size> main_min_size() {
  // Both sides must be configured; with one alone the window gets no minimum at all.
  const WindowConfig* config = window_config(kMainWindow);
  if (!config || !config->min_width || !config->min_height) return std::nullopt;
  return desktop::Size{static_cast<uint32_t>(*config->min_width), static_cast<uint32_t>(*config->min_height)};
}

}  // namespace

void WindowCommands::minimize() { (void)host_.minimize(kMainWindow); }

void WindowCommands::toggle_max() {
  if (!host_.exists(kMainWindow)) return;
  // A state that cannot be read counts as not maximized, so the toggle then maximizes.
  auto maximized = host_.is_maximized(kMainWindow);
  if (maximized && *maximized) {
    (void)host_.unmaximize(kMainWindow);
  } else {
    (void)host_.maximize(kMainWindow);
  }
}

bool WindowCommands::is_fullscreen() { return host_.is_fullscreen(kMainWindow).value_or(false); }

void WindowCommands::set_fullscreen(bool on) { (void)host_.set_fullscreen(kMainWindow, on); }

void WindowCommands::set_on_top(bool on) { (void)host_.set_always_on_top(kMainWindow, on); }

void WindowCommands::start_drag() { (void)host_.start_move_drag(kMainWindow); }

// The argument order matters for NaN: max(kMinZoom, k) returns its first argument when the
// comparison fails, so NaN becomes the smallest zoom.
void WindowCommands::text_zoom(std::string_view window, double k) {
  (void)host_.set_zoom(window, std::min(std::max(kMinZoom, k), kMaxZoom));
}

Status WindowCommands::visuals_host(std::string_view window, std::string_view channel, bool on) {
  if (window != kMainWindow) return fail("only the player's page draws visual presets");
  // Accepts 1 to 64 ASCII letters, digits and hyphens; the ranges are spelled out because isalnum
  // would depend on the locale. The test holds for switching off as well.
  const bool word = !channel.empty() && channel.size() <= 64 && std::ranges::all_of(channel, [](char ch) {
    return (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') || ch == '-';
  });
  if (!word) return fail("not a name for the visuals' channel");
  return host_.visuals_host(window, channel, on);
}

void WindowCommands::set_mini(bool on, double width, double height) {
  if (!host_.exists(kMainWindow)) return;
  // Held across the window requests, so the settle check never sees half a change.
  std::lock_guard lock(mini_.mutex_);
  if (on) {
    // While a record is kept, another call with `on` only resizes; saving again would replace the
    // window's old place and size with the mini ones.
    if (!mini_.record_) {
      bool was_maximized = false;
      if (auto maximized = host_.is_maximized(kMainWindow); maximized && *maximized) {
        (void)host_.unmaximize(kMainWindow);
        // Remembered because the window is unmaximized before its position and size are read; the
        // record would otherwise not tell that it had been maximized.
        was_maximized = true;
      }
      auto position = host_.outer_position(kMainWindow);
      auto size = host_.inner_size(kMainWindow);
      if (position && size) mini_.record_ = MiniRecord{*position, *size, was_maximized};
      (void)host_.set_decorations(kMainWindow, false);
      (void)host_.set_min_inner_size(kMainWindow, std::nullopt);
      (void)host_.set_resizable(kMainWindow, false);
    }
    // A size under either minimum leaves the window's size alone. The page gives logical units,
    // while the record holds physical pixels and is given back as such, so the scale factor is not
    // applied to it.
    if (width >= kMiniMinWidth && height >= kMiniMinHeight)
      (void)host_.set_inner_size(kMainWindow, {to_pixels(width), to_pixels(height)}, desktop::Unit::Logical);
    return;
  }
  // Empties the record as it takes it, so a second call to leave, or one without mini mode,
  // returns below and does not touch the window.
  auto record = std::exchange(mini_.record_, std::nullopt);
  if (!record) return;
  (void)host_.set_resizable(kMainWindow, true);
  (void)host_.set_decorations(kMainWindow, false);
  (void)host_.set_min_inner_size(kMainWindow, main_min_size());
  (void)host_.set_inner_size(kMainWindow, record->size, desktop::Unit::Physical);
  (void)host_.set_outer_position(kMainWindow, record->position);
  // Asked for last, after the normal size and position, so that those requests do not act on a
  // maximized window.
  if (record->was_maximized) (void)host_.maximize(kMainWindow);
}

void WindowCommands::splash_set(std::string_view text) {
  // Cut before the lock is taken, so the mutex is held only for the copy.
  const std::string_view kept = first_chars(text, kSplashTextChars);
  std::lock_guard lock(splash_mutex_);
  splash_status_.assign(kept);
}

// Returns a copy made under the lock, so a later splash_set cannot change the text while the
// caller reads it.
std::string WindowCommands::splash_text() const {
  std::lock_guard lock(splash_mutex_);
  return splash_status_;
}

void WindowCommands::close_main() { (void)host_.request_close(kMainWindow); }

// Only a failed creation is reported; for a window that exists, showing, unminimizing and focusing
// are attempts whose errors are dropped.
Status WindowCommands::lyrics_popout() {
  if (!host_.exists(kLyricsWindow)) return host_.create(kLyricsWindow);
  (void)host_.show(kLyricsWindow);
  (void)host_.unminimize(kLyricsWindow);
  (void)host_.focus(kLyricsWindow);
  return {};
}

Status WindowCommands::manual_open() {
  if (!host_.exists(kManualWindow)) return host_.create(kManualWindow);
  (void)host_.unminimize(kManualWindow);
  // Unlike in lyrics_popout, a failed show is the caller's answer, and focus is then not tried.
  if (auto shown = host_.show(kManualWindow); !shown) return shown;
  (void)host_.focus(kManualWindow);
  return {};
}

}  // namespace velmo::main
