/*
 * Checks what the window event handlers do over time, using a fake host whose timers and clock
 * move only when a test says so. Moves and resizes schedule a settle step that switches the
 * window's resizable edges, a close request starts a fallback that ends the program, and the
 * splash screen has a fallback of its own. `run_timers` fires what is pending, while `advance`
 * moves the clock to test exact deadlines. Results are read from the host's recorded calls and
 * from the events sent to the pages.
 */
#include <gtest/gtest.h>

#include <optional>

#include "fake_host.hpp"
#include "main/window_commands.hpp"
#include "main/window_events.hpp"

using namespace velmo::main;
using velmo::fail;
using velmo::test_support::Shell;
using velmo::desktop::Point;
using velmo::desktop::Rect;
using velmo::desktop::Size;
using Calls = std::vector<std::string>;

namespace {

// Width and height may each fall 24 pixels short of the work area, and the top may be off by 16
// either way. The rows sit on both sides of these limits: 1600 - 1576 = 24 passes, 1600 - 1575 =
// 25 does not.
TEST(FillsWorkArea, ToleratesTwentyFourPixelsOfSizeAndSixteenOfTop) {
  const Rect area{{0, 30}, {1600, 970}};  // a panel above
  struct Case {
    Point position;
    Size size;
    bool fills;
  } cases[] = {
      {{0, 30}, {1600, 970}, true},     // exactly the work area
      {{0, 30}, {1580, 970}, true},     // a 20-pixel strip left on the right
      {{0, 30}, {1576, 946}, true},     // 24 short both ways
      {{0, 30}, {1575, 970}, false},    // 25 short
      {{0, 30}, {1600, 945}, false},
      {{0, 46}, {1600, 960}, true},     // top 16 below the area's top
      {{0, 47}, {1600, 960}, false},    // 17 below
      {{0, 14}, {1600, 970}, true},     // 16 above
      {{0, 13}, {1600, 970}, false},
      {{900, 30}, {1600, 970}, true},   // the horizontal place does not count
  };
  for (const auto& c : cases)
    EXPECT_EQ(fills_work_area(c.position, c.size, area), c.fills)
        << c.position.x << "," << c.position.y << " " << c.size.width << "x" << c.size.height;
}

// Five moves leave five timers pending, none of them cancelled. The earlier ones must notice when
// they fire that a newer move came and do nothing, so one request remains.
TEST(Settle, OnlyTheLastOfABurstActs) {
  Shell s;
  s.host.maximized = true;
  for (int i = 0; i < 5; ++i) s.win.on_main_moved_or_resized();
  ASSERT_EQ(s.host.timers.size(), 5u);
  EXPECT_EQ(s.host.timers.front().delay, std::chrono::milliseconds(150));
  s.host.run_timers();
  EXPECT_EQ(s.host.calls, Calls{"set_resizable main off"});
}

// A window that is maximized or fills the work area gets fixed edges, and any other gets resizable
// ones. The host is asked only when the state has to change. An unreadable maximized state leaves
// the decision to the size; an unreadable resizable state is taken as resizable, so a big window
// is still fixed and a small one left alone.
TEST(Settle, BigWindowsLoseTheirEdgesAndOthersGetThemBack) {
  struct Case {
    const char* name;
    velmo::Result<bool> maximized;
    Size outer;
    velmo::Result<bool> resizable;
    Calls expected;
  } cases[] = {
      {"maximized", true, {800, 600}, true, {"set_resizable main off"}},
      {"fills the area", false, {1590, 990}, true, {"set_resizable main off"}},
      {"already fixed", true, {800, 600}, false, {}},
      {"restored", false, {800, 600}, false, {"set_resizable main on"}},
      {"already resizable", false, {800, 600}, true, {}},
      {"maximized unknown, small", fail("x"), {800, 600}, false, {"set_resizable main on"}},
      {"resizable unknown, big", true, {800, 600}, fail("x"), {"set_resizable main off"}},
      {"resizable unknown, small", false, {800, 600}, fail("x"), {}},
  };
  for (auto& c : cases) {
    Shell s;
    // At the top of the screen only the outer size is left to decide whether the window fills the
    // area.
    s.host.position = Point{0, 0};
    s.host.maximized = c.maximized;
    s.host.outer = c.outer;
    s.host.resizable = c.resizable;
    s.win.on_main_moved_or_resized();
    s.host.run_timers();
    EXPECT_EQ(s.host.calls, c.expected) << c.name;
  }
}

TEST(Settle, MissingMonitorCountsAsNotFilling) {
  Shell s;
  s.host.position = Point{0, 0};
  s.host.outer = Size{1600, 1000};
  s.host.resizable = false;
  // Without a work area nothing can be compared, so even this 1600x1000 window is treated as a
  // normal one and gets its edges back.
  s.host.area = fail("no monitor");
  s.win.on_main_moved_or_resized();
  s.host.run_timers();
  EXPECT_EQ(s.host.calls, Calls{"set_resizable main on"});
}

TEST(Settle, LeavesMiniModeAlone) {
  Shell s;
  s.commands.set_mini(true, 275, 130);
  s.host.calls.clear();
  // Outside mini mode this pair of values leads to `set_resizable main off`, as in the table
  // above; here it must lead to nothing.
  s.host.maximized = true;
  s.host.resizable = true;
  s.win.on_main_moved_or_resized();
  s.host.run_timers();
  EXPECT_TRUE(s.host.calls.empty());
}

// Two limits apply: the pages have 10 s to take the close event, and once they take it the program
// ends 3 s later. A page busy for 8 s therefore ends at 8 + 3 = 11 s, past the 10 s cap, while a
// hung one ends at the cap.
TEST(Close, TheFallbackCountsFromWhenThePagesTookTheEvent) {
  using ms = std::chrono::milliseconds;
  const Calls ended{"keep_awake off", "exit 0"};
  struct Case {
    const char* name;
    std::optional<ms> taken_after;  // none: the pages never take it
    ms ends_after;
  } cases[] = {
      {"taken at once", ms(0), ms(3000)},
      {"a page busy for 8 s", ms(8000), ms(11000)},
      {"taken just before the cap", ms(9999), ms(12999)},
      {"a hung page", std::nullopt, ms(10000)},
  };
  for (const auto& c : cases) {
    Shell s;
    s.win.on_main_close_requested();
    EXPECT_EQ(s.events.sent, Calls{"vel-close null"}) << c.name;
    if (c.taken_after) {
      s.host.advance(*c.taken_after);
      // Stands for the pages taking the event, which starts the 3 s wait.
      s.events.take_all();
    }
    // Stops 1 ms before the deadline. For the busy page that is 11000 - 8000 - 1 = 2999 ms further
    // on.
    s.host.advance(c.ends_after - s.host.now - ms(1));
    EXPECT_TRUE(s.host.calls.empty()) << c.name << ": ended before " << c.ends_after.count() << " ms";
    s.host.advance(ms(1));
    EXPECT_EQ(s.host.calls, ended) << c.name;
    s.host.advance(ms(60000));  // the cap of a page that took the event in time stays quiet
    EXPECT_EQ(s.host.calls, ended) << c.name;
  }
}

// The first request, taken at once, ends at 3 s. The second, made at 2 s and never taken, reaches
// its own cap at 2 + 10 = 12 s. The fake host only records an exit, so both endings can be seen.
TEST(Close, EveryRequestArmsItsOwnFallback) {
  Shell s;
  s.win.on_main_close_requested();
  s.events.take_all();
  s.host.advance(std::chrono::milliseconds(2000));
  s.win.on_main_close_requested();  // this one the pages never take
  EXPECT_EQ(s.events.sent, (Calls{"vel-close null", "vel-close null"}));
  s.host.advance(std::chrono::milliseconds(1000));
  EXPECT_EQ(s.host.calls, (Calls{"keep_awake off", "exit 0"}));
  s.host.advance(std::chrono::milliseconds(9000));
  EXPECT_EQ(s.host.calls, (Calls{"keep_awake off", "exit 0", "keep_awake off", "exit 0"}));
}

TEST(Splash, HandOverShowsAHiddenMainOnceAndDestroysTheSplash) {
  Shell s;
  s.win.arm_splash_fallback();
  ASSERT_EQ(s.host.timers.size(), 1u);
  EXPECT_EQ(s.host.timers[0].delay, std::chrono::seconds(12));

  // Main is shown and focused before the splash goes away, so there is no moment without a window.
  s.commands.app_ready();
  EXPECT_EQ(s.host.calls, (Calls{"show main", "focus main", "destroy splash"}));

  // The fallback after app_ready finds nothing to do.
  s.host.calls.clear();
  // Reports main as shown, which is what the fallback would find after the hand-over.
  s.host.visible = true;
  s.host.run_timers();
  EXPECT_TRUE(s.host.calls.empty());
}

// Not knowing whether main is hidden is no reason to show it, but the splash must go in either
// case.
TEST(Splash, UnknownVisibilityLeavesMainButStillDestroysTheSplash) {
  Shell s;
  s.host.visible = fail("gone");
  s.win.finish_splash();
  EXPECT_EQ(s.host.calls, Calls{"destroy splash"});
}

// Play, next and show send their event even without a main window; only the window requests depend
// on it. Quit asks main to close if it exists and exits directly otherwise. Ids are matched
// exactly, so `Quit` and an empty id do nothing.
TEST(Tray, MenuItems) {
  struct Case {
    const char* id;
    bool main_exists;
    Calls events;
    Calls requests;
  } cases[] = {
      {"pp", true, {"vel-tray \"toggle\""}, {}},
      {"next", true, {"vel-tray \"next\""}, {}},
      {"pp", false, {"vel-tray \"toggle\""}, {}},
      {"show", true, {"vel-tray \"full\""}, {"show main", "unminimize main", "focus main"}},
      {"show", false, {"vel-tray \"full\""}, {}},
      {"quit", true, {}, {"close main"}},
      {"quit", false, {}, {"exit 0"}},  // at once, keep-awake left as it is
      {"Quit", true, {}, {}},
      {"", true, {}, {}},
  };
  for (auto& c : cases) {
    Shell s;
    if (!c.main_exists) s.host.windows.erase("main");
    s.win.on_tray_menu(c.id);
    EXPECT_EQ(s.events.sent, c.events) << c.id << " main=" << c.main_exists;
    EXPECT_EQ(s.host.calls, c.requests) << c.id << " main=" << c.main_exists;
    // Choosing an item arms no timer by itself.
    EXPECT_TRUE(s.host.timers.empty());
  }
}

}  // namespace
