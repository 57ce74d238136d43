#pragma once
// How the shell answers what happens to its windows and its tray: the
// geometry settle of the frameless "main" window, the held-back close of
// "main", the hand-over from the splash, and the tray's menu. Everything here
// runs on the main thread; delayed work goes through the host's timers.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <string_view>

#include "main/mini_restore.hpp"
#include "desktop/event_sink.hpp"
#include "desktop/keep_awake.hpp"
#include "desktop/window_host.hpp"

namespace velmo::main {

inline constexpr std::string_view kMainWindow = "main";
inline constexpr std::string_view kSplashWindow = "splash";

inline constexpr std::chrono::milliseconds kSettleDelay{150};
inline constexpr std::chrono::milliseconds kCloseFallback{3000};
inline constexpr std::chrono::milliseconds kCloseTakenCap{10000};
inline constexpr std::chrono::milliseconds kSplashFallback{12000};

// Whether a window's outer rectangle fills a work area: its width and height
// each within 24 physical pixels of the area's, its top within 16 pixels of
// the area's top. The horizontal position does not count.
bool fills_work_area(desktop::Point position, desktop::Size size, const desktop::Rect& area);

class WindowEvents {
 public:
  // `keep_awake` may be null.
  WindowEvents(desktop::WindowHost& host, desktop::EventSink& events, const MiniRestore& mini,
               desktop::KeepAwake* keep_awake)
      : host_(host), events_(events), mini_(mini), keep_awake_(keep_awake) {}

  // A move or resize of "main". Of a burst, only the last one's check acts,
  // 150 ms later: a big window (maximized, or filling its work area) cannot
  // be resized by its edges, any other can; mini mode is left alone.
  void on_main_moved_or_resized();
  // A close request of "main", which the caller always holds back: the pages
  // hear "vel-close" and save; 3 s after every page has taken the event the
  // process ends in any case, and 10 s after the request when some page has
  // not taken it by then (a hung page).
  void on_main_close_requested();

  // Hands over from the splash 12 s from now unless the page did it first.
  void arm_splash_fallback();
  // Shows and focuses a hidden "main", then destroys "splash". Harmless twice.
  void finish_splash();
  void show_main_window();

  // A chosen tray menu item: "pp", "next", "show" or "quit".
  void on_tray_menu(std::string_view id);
  // Sends "vel-tray" with `what` ("toggle", "next", "prev", "full") to every page.
  void emit_tray_event(std::string_view what);

  // Withdraws the keep-awake request and ends the process with exit code 0.
  void end_process();

 private:
  void settle(uint64_t generation);

  desktop::WindowHost& host_;
  desktop::EventSink& events_;
  const MiniRestore& mini_;
  desktop::KeepAwake* keep_awake_;
  std::atomic<uint64_t> settle_generation_{0};
};

}  // namespace velmo::main
