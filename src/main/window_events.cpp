#include "main/window_events.hpp"

#include <cstdlib>
#include <memory>

#include "diag/diag_log.hpp"
#include "util/json.hpp"

namespace velmo::main {

namespace {

constexpr uint32_t kFillSlack = 24;
constexpr int64_t kTopSlackBelow = 17;  // the top may be at most 16 pixels off

}  // namespace

bool fills_work_area(desktop::Point position, desktop::Size size, const desktop::Rect& area) {
  // The sums wrap like the unsigned 32-bit values they are.
  const bool wide = static_cast<uint32_t>(size.width + kFillSlack) >= area.size.width;
  const bool tall = static_cast<uint32_t>(size.height + kFillSlack) >= area.size.height;
  const int64_t top_gap = std::llabs(int64_t{position.y} - int64_t{area.position.y});
  return wide && tall && top_gap < kTopSlackBelow;
}

void WindowEvents::on_main_moved_or_resized() {
  const uint64_t generation = ++settle_generation_;
  host_.after(kSettleDelay, [this, generation] { settle(generation); });
}

void WindowEvents::settle(uint64_t generation) {
  if (settle_generation_.load() != generation) return;  // a newer move or resize will check
  if (mini_.present()) return;
  bool fills = false;
  auto area = host_.work_area(kMainWindow);
  auto size = host_.outer_size(kMainWindow);
  auto position = host_.outer_position(kMainWindow);
  if (area && size && position) fills = fills_work_area(*position, *size, *area);
  auto maximized = host_.is_maximized(kMainWindow);
  const bool big = fills || (maximized && *maximized);
  if (auto resizable = host_.is_resizable(kMainWindow)) {
    if (*resizable == big) (void)host_.set_resizable(kMainWindow, !big);
  } else if (big) {
    (void)host_.set_resizable(kMainWindow, false);
  }
}

void WindowEvents::on_main_close_requested() {
  // The 3 s count from when the pages took the event, not from when it was
  // sent: a page busy for longer would otherwise be ended before it saved.
  auto taken = std::make_shared<bool>(false);
  events_.emit_to_all_then("vel-close", "null", [this, taken] {
    *taken = true;
    host_.after(kCloseFallback, [this] {
      diag::write_diag_line("the page did not quit in time: the program ends");
      end_process();
    });
  });
  host_.after(kCloseTakenCap, [this, taken] {
    if (*taken) return;
    diag::write_diag_line("the page did not take the close request in time: the program ends");
    end_process();
  });
}

void WindowEvents::arm_splash_fallback() {
  host_.after(kSplashFallback, [this] {
    // Said so that a player that came up late can be told from one that
    // reported ready.
    if (host_.exists(kSplashWindow)) diag::write_diag_line("the page did not report ready in time: the player is shown");
    finish_splash();
  });
}

void WindowEvents::finish_splash() {
  if (host_.exists(kMainWindow)) {
    auto visible = host_.is_visible(kMainWindow);
    if (visible && !*visible) {
      (void)host_.show(kMainWindow);
      (void)host_.focus(kMainWindow);
    }
  }
  if (host_.exists(kSplashWindow)) (void)host_.destroy(kSplashWindow);
}

void WindowEvents::show_main_window() {
  if (!host_.exists(kMainWindow)) return;
  (void)host_.show(kMainWindow);
  (void)host_.unminimize(kMainWindow);
  (void)host_.focus(kMainWindow);
}

void WindowEvents::on_tray_menu(std::string_view id) {
  if (id == "pp") {
    emit_tray_event("toggle");
  } else if (id == "next") {
    emit_tray_event("next");
  } else if (id == "show") {
    emit_tray_event("full");
    show_main_window();
  } else if (id == "quit") {
    // A close request takes the usual way: "vel-close", then the fallback.
    if (host_.exists(kMainWindow)) {
      (void)host_.request_close(kMainWindow);
    } else {
      host_.exit(0);
    }
  }
}

void WindowEvents::emit_tray_event(std::string_view what) {
  events_.emit_to_all("vel-tray", to_json_text(Json(std::string(what))));
}

void WindowEvents::end_process() {
  if (keep_awake_) keep_awake_->set(false);
  host_.exit(0);
}

}  // namespace velmo::main
