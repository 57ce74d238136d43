#pragma once
// A recording stand-in for the program's windows: requests are written as
// short lines ("set_inner_size main 275x130 logical"), questions answer what
// the test set, and timers wait until the test runs them.
#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "main/window_commands.hpp"
#include "main/window_events.hpp"
#include "desktop/event_sink.hpp"
#include "desktop/keep_awake.hpp"
#include "desktop/window_host.hpp"

namespace velmo::test_support {

using namespace velmo::desktop;

class FakeHost : public WindowHost {
 public:
  std::set<std::string, std::less<>> windows{"main", "splash"};
  std::vector<std::string> calls;

  // Answers of "main" (and of any other window asked).
  Result<bool> visible = false;
  Result<bool> maximized = false;
  Result<bool> fullscreen = false;
  Result<bool> resizable = true;
  Result<Point> position = Point{100, 50};
  Result<Size> inner = Size{1280, 760};
  Result<Size> outer = Size{1280, 760};
  Result<Rect> area = Rect{{0, 0}, {1600, 1000}};
  Status show_result = {};
  Status create_result = {};
  int off_main_runs = 0;

  struct Timer {
    std::chrono::milliseconds delay;
    std::chrono::milliseconds due;  // on the fake clock
    std::function<void()> work;
  };
  std::vector<Timer> timers;
  std::chrono::milliseconds now{0};

  // Runs the timers set so far, in the order they were set.
  void run_timers() {
    auto due = std::move(timers);
    timers.clear();
    for (auto& t : due) t.work();
  }

  // Moves the fake clock on by `by`, running every timer that falls due on
  // the way in the order they fall due; a timer set meanwhile counts from the
  // time it was set.
  void advance(std::chrono::milliseconds by) {
    const auto until = now + by;
    while (true) {
      auto next = std::ranges::min_element(timers, {}, &Timer::due);  // the first set of equals
      if (next == timers.end() || next->due > until) break;
      now = next->due;
      auto work = std::move(next->work);
      timers.erase(next);
      work();
    }
    now = until;
  }

  bool exists(std::string_view label) override { return windows.contains(label); }

  Result<bool> is_visible(std::string_view l) override { return ask(l, visible); }
  Result<bool> is_maximized(std::string_view l) override { return ask(l, maximized); }
  Result<bool> is_fullscreen(std::string_view l) override { return ask(l, fullscreen); }
  Result<bool> is_resizable(std::string_view l) override { return ask(l, resizable); }
  Result<Point> outer_position(std::string_view l) override { return ask(l, position); }
  Result<Size> outer_size(std::string_view l) override { return ask(l, outer); }
  Result<Size> inner_size(std::string_view l) override { return ask(l, inner); }
  Result<Rect> work_area(std::string_view l) override { return ask(l, area); }

  Status show(std::string_view l) override {
    if (auto s = request("show", l); !s) return s;
    return show_result;
  }
  Status unminimize(std::string_view l) override { return request("unminimize", l); }
  Status focus(std::string_view l) override { return request("focus", l); }
  Status minimize(std::string_view l) override { return request("minimize", l); }
  Status maximize(std::string_view l) override { return request("maximize", l); }
  Status unmaximize(std::string_view l) override { return request("unmaximize", l); }
  Status set_fullscreen(std::string_view l, bool on) override { return request("set_fullscreen", l, onoff(on)); }
  Status set_always_on_top(std::string_view l, bool on) override { return request("set_on_top", l, onoff(on)); }
  Status start_move_drag(std::string_view l) override { return request("start_drag", l); }
  Status request_close(std::string_view l) override { return request("close", l); }
  Status destroy(std::string_view l) override {
    auto s = request("destroy", l);
    windows.erase(std::string(l));
    return s;
  }
  Status set_resizable(std::string_view l, bool on) override { return request("set_resizable", l, onoff(on)); }
  Status set_decorations(std::string_view l, bool on) override { return request("set_decorations", l, onoff(on)); }
  Status set_min_inner_size(std::string_view l, std::optional<Size> s) override {
    return request("set_min_inner_size", l, s ? fmt::format("{}x{}", s->width, s->height) : "none");
  }
  Status set_inner_size(std::string_view l, Size s, Unit unit) override {
    return request("set_inner_size", l,
                   fmt::format("{}x{} {}", s.width, s.height, unit == Unit::Logical ? "logical" : "physical"));
  }
  Status set_outer_position(std::string_view l, Point p) override {
    return request("set_outer_position", l, fmt::format("{},{}", p.x, p.y));
  }
  Status set_zoom(std::string_view l, double f) override { return request("set_zoom", l, fmt::format("{}", f)); }
  Status visuals_host(std::string_view l, std::string_view channel, bool on) override {
    return request("visuals_host", l, fmt::format("{} {}", channel, onoff(on)));
  }
  Status create(std::string_view l) override {
    calls.push_back(fmt::format("create {}", l));
    if (create_result) windows.insert(std::string(l));
    return create_result;
  }
  void exit(int code) override { calls.push_back(fmt::format("exit {}", code)); }
  void after(std::chrono::milliseconds delay, std::function<void()> work) override {
    timers.push_back({delay, now + delay, std::move(work)});
  }
  void run_off_main(std::function<void()> work) override {
    ++off_main_runs;
    work();
  }

 private:
  static std::string onoff(bool on) { return on ? "on" : "off"; }
  template <class T>
  Result<T> ask(std::string_view label, const Result<T>& answer) {
    if (!exists(label)) return fail("no such window");
    return answer;
  }
  Status request(std::string_view verb, std::string_view label, std::string_view args = "") {
    if (!exists(label)) return fail("no such window");
    calls.push_back(args.empty() ? fmt::format("{} {}", verb, label) : fmt::format("{} {} {}", verb, label, args));
    return {};
  }
};

// Events sent to the pages, as "event payload". The pages take an event only
// when the test says so.
class FakeEvents : public EventSink {
 public:
  std::vector<std::string> sent;
  std::vector<std::function<void()>> untaken;
  void emit_to_all(std::string_view event, std::string_view payload) override {
    sent.push_back(fmt::format("{} {}", event, payload));
  }
  void emit_to_all_then(std::string_view event, std::string_view payload, std::function<void()> taken) override {
    emit_to_all(event, payload);
    untaken.push_back(std::move(taken));
  }
  // The pages take every event sent so far.
  void take_all() {
    auto now = std::move(untaken);
    untaken.clear();
    for (auto& taken : now) taken();
  }
};

// Writes into the host's call list so the order against exit shows.
class FakeKeepAwake : public KeepAwake {
 public:
  explicit FakeKeepAwake(FakeHost& host) : host_(host) {}
  void set(bool on) override { host_.calls.push_back(on ? "keep_awake on" : "keep_awake off"); }

 private:
  FakeHost& host_;
};

// The window logic wired to the stand-ins, as the program wires it.
struct Shell {
  FakeHost host;
  FakeEvents events;
  FakeKeepAwake keep_awake{host};
  main::MiniRestore mini;
  main::WindowEvents win{host, events, mini, &keep_awake};
  main::WindowCommands commands{host, win, mini};
};

}  // namespace velmo::test_support
