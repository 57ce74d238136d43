/*
 * Drives the window commands against a fake host that records each request as a line of text, then
 * compares those lines in order. A test sets the state the host reports (maximized, position,
 * size, which windows exist), calls a command and reads `s.host.calls`. Reads that fail are
 * simulated by putting `fail(...)` in place of a value. Where a test has two steps, clearing the
 * calls between them keeps the first step's requests out of the second comparison.
 */
#include <gtest/gtest.h>

#include "fake_host.hpp"
#include "main/window_commands.hpp"
#include "main/window_events.hpp"

using namespace velmo::main;
using velmo::fail;
using velmo::test_support::Shell;
using velmo::desktop::Point;
using velmo::desktop::Size;
using Calls = std::vector<std::string>;

namespace {

// Entering mini mode from a maximized window has to unmaximize first and remember that it did.
// Leaving puts size and position back before maximizing again, so the order of the expected calls
// matters as much as their content.
TEST(SetMini, FromMaximizedKeepsTheRestoredStateAndGivesItBack) {
  Shell s;
  s.host.maximized = true;
  s.commands.set_mini(true, 275, 130);
  EXPECT_TRUE(s.mini.present());
  // The mini size is given in logical pixels, while the size restored below is in physical ones,
  // as the window reported it.
  EXPECT_EQ(s.host.calls, (Calls{"unmaximize main", "set_decorations main off", "set_min_inner_size main none",
                                 "set_resizable main off", "set_inner_size main 275x130 logical"}));

  s.host.calls.clear();
  // The width and height are not used when switching off: 0x0 here, yet the window returns to
  // 1280x760.
  s.commands.set_mini(false, 0, 0);
  EXPECT_FALSE(s.mini.present());
  EXPECT_EQ(s.host.calls,
            (Calls{"set_resizable main on", "set_decorations main off", "set_min_inner_size main 300x160",
                   "set_inner_size main 1280x760 physical", "set_outer_position main 100,50", "maximize main"}));
}

// The record of the normal window is taken on the first switch to mini mode only. A second "on"
// changes the size and nothing else, and "off" goes back to 900x500 at -20,40.
TEST(SetMini, RepeatedOnOnlyResizesAndOffReturnsToTheFirstState) {
  Shell s;
  // A negative coordinate is an ordinary position and must come back unchanged.
  s.host.position = Point{-20, 40};
  s.host.inner = Size{900, 500};
  s.commands.set_mini(true, 275, 130);
  // What the window reports in mini mode must not replace the kept record.
  s.host.position = Point{300, 300};
  s.host.inner = Size{275, 130};
  s.host.calls.clear();
  s.commands.set_mini(true, 550, 260);
  EXPECT_EQ(s.host.calls, Calls{"set_inner_size main 550x260 logical"});

  s.host.calls.clear();
  s.commands.set_mini(false, 1000, 1000);
  // No `maximize main` at the end, unlike above, because this window was not maximized when mini
  // mode began.
  EXPECT_EQ(s.host.calls,
            (Calls{"set_resizable main on", "set_decorations main off", "set_min_inner_size main 300x160",
                   "set_inner_size main 900x500 physical", "set_outer_position main -20,40"}));
}

// The smallest size passed on is 50x20. One less in either direction (49 wide or 19 high) still
// enters mini mode but skips the resize, so the last call is the one before it. Fractions are
// rounded to the nearest pixel: 275.4x130.6 becomes 275x131.
TEST(SetMini, SizesBelowTheLimitsEnterMiniModeWithoutResizing) {
  struct Case {
    double width, height;
    const char* last_call;
  } cases[] = {{49, 130, "set_resizable main off"},
               {275, 19, "set_resizable main off"},
               {50, 20, "set_inner_size main 50x20 logical"},
               {275.4, 130.6, "set_inner_size main 275x131 logical"}};
  for (const auto& c : cases) {
    Shell s;
    s.commands.set_mini(true, c.width, c.height);
    EXPECT_TRUE(s.mini.present());
    EXPECT_EQ(s.host.calls.back(), c.last_call) << c.width << "x" << c.height;
  }
}

// Three ways in which a switch has nothing to act on. None of them may leave a half-changed window
// or a mode that a later "off" would try to undo.
TEST(SetMini, NothingHappensWithoutModeOrWindowOrRecord) {
  {
    Shell s;  // off while off
    s.commands.set_mini(false, 800, 600);
    EXPECT_TRUE(s.host.calls.empty());
  }
  {
    Shell s;  // no "main"
    s.host.windows.erase("main");
    s.commands.set_mini(true, 275, 130);
    EXPECT_TRUE(s.host.calls.empty());
    EXPECT_FALSE(s.mini.present());
  }
  {
    Shell s;  // the position could not be read: mini mode without a record
    s.host.position = fail("gone");
    s.commands.set_mini(true, 275, 130);
    EXPECT_FALSE(s.mini.present());
    // Drops whatever the "on" call requested; only the silence of the "off" call is checked here.
    s.host.calls.clear();
    s.commands.set_mini(false, 0, 0);
    EXPECT_TRUE(s.host.calls.empty());
  }
}

// The factor is clamped to 0.5 to 2, so 3 becomes 2, while 0.1 and even -4 become 0.5. A value
// inside the range, such as 1.25, passes unchanged.
TEST(TextZoom, HeldWithinHalfAndDoubleOnTheCallingWindow) {
  struct Case {
    double k;
    const char* expected;
  } cases[] = {{3, "set_zoom main 2"}, {0.1, "set_zoom main 0.5"}, {1.25, "set_zoom main 1.25"},
               {-4, "set_zoom main 0.5"}};
  for (const auto& c : cases) {
    Shell s;
    s.commands.text_zoom("main", c.k);
    EXPECT_EQ(s.host.calls, Calls{c.expected}) << c.k;
  }
  // The zoom goes to the window named by the caller, not to "main" by default.
  Shell s;
  s.host.windows.insert("lyrics");
  s.commands.text_zoom("lyrics", 1.5);
  EXPECT_EQ(s.host.calls, Calls{"set_zoom lyrics 1.5"});
}

// Two conditions must hold: the caller is "main", and the channel name has 1 to 64 characters
// without marks such as `#`, `/`, `.`, `?` or `=`. A refusal returns an error and leaves the host
// untouched.
TEST(VisualsHost, OnlyThePlayersPageWithAPlainChannelName) {
  struct Case {
    const char* window;
    std::string channel;
    bool on;
    const char* expected;  // the host's call, or null when refused
  } cases[] = {{"main", "visuals-mxs1v8zh-2", true, "visuals_host main visuals-mxs1v8zh-2 on"},
               {"main", "visuals-mxs1v8zh-2", false, "visuals_host main visuals-mxs1v8zh-2 off"},
               {"lyrics", "visuals-1", true, nullptr},
               {"main", "", true, nullptr},
               {"main", "a#b", true, nullptr},
               {"main", "../x", true, nullptr},
               {"main", "x?y=1", true, nullptr},
               {"main", std::string(64, 'v'), true, "visuals_host main vvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvv on"},
               {"main", std::string(65, 'v'), true, nullptr}};
  for (const auto& c : cases) {
    Shell s;
    // The window exists, so its refusal comes from not being "main" rather than from being
    // missing.
    s.host.windows.insert("lyrics");
    const auto done = s.commands.visuals_host(c.window, c.channel, c.on);
    EXPECT_EQ(done.has_value(), c.expected != nullptr) << c.window << " " << c.channel;
    EXPECT_EQ(s.host.calls, c.expected ? Calls{c.expected} : Calls{}) << c.window << " " << c.channel;
  }
}

// The limit counts characters, not bytes, so a UTF-8 sequence is kept whole or dropped whole.
TEST(SplashText, KeepsTheFirstEightyCharactersNeverCuttingOne) {
  Shell s;
  EXPECT_EQ(s.commands.splash_text(), "");
  s.commands.splash_set(std::string(100, 'a'));
  EXPECT_EQ(s.commands.splash_text(), std::string(80, 'a'));

  std::string accents;
  for (int i = 0; i < 100; ++i) accents += "\xC3\xA9";  // é
  s.commands.splash_set(accents);
  // Each é takes two bytes, so 80 characters are 160 bytes.
  EXPECT_EQ(s.commands.splash_text(), accents.substr(0, 160));

  const std::string mixed = std::string(79, 'x') + "\xF0\x9F\x8E\xB5" "\xF0\x9F\x8E\xB6";  // two notes
  s.commands.splash_set(mixed);
  // 79 letters and the first four-byte note make 80 characters in 83 bytes; the second note is the
  // 81st and goes.
  EXPECT_EQ(s.commands.splash_text(), std::string(79, 'x') + "\xF0\x9F\x8E\xB5");

  s.commands.splash_set("Loading skins");
  EXPECT_EQ(s.commands.splash_text(), "Loading skins");
}

TEST(SimpleCommands, ActOnMainAndNothingWhenItIsGone) {
  Shell s;
  s.commands.toggle_max();
  s.host.maximized = true;
  s.commands.toggle_max();
  // When the state cannot be read, the toggle treats the window as not maximized, hence the third
  // call, `maximize main`.
  s.host.maximized = fail("unknown");
  s.commands.toggle_max();
  s.commands.minimize();
  s.commands.set_on_top(true);
  s.commands.set_fullscreen(true);
  s.commands.start_drag();
  s.commands.close_main();
  EXPECT_EQ(s.host.calls, (Calls{"maximize main", "unmaximize main", "maximize main", "minimize main",
                                 "set_on_top main on", "set_fullscreen main on", "start_drag main", "close main"}));

  EXPECT_FALSE(s.commands.is_fullscreen());
  s.host.fullscreen = true;
  EXPECT_TRUE(s.commands.is_fullscreen());
  // An unreadable fullscreen state is reported as false.
  s.host.fullscreen = fail("unknown");
  EXPECT_FALSE(s.commands.is_fullscreen());

  s.host.calls.clear();
  // Set to true so that the false answer below can only come from the missing window.
  s.host.fullscreen = true;
  s.host.windows.erase("main");
  s.commands.toggle_max();
  s.commands.minimize();
  s.commands.close_main();
  EXPECT_FALSE(s.commands.is_fullscreen());
  EXPECT_TRUE(s.host.calls.empty());
}

TEST(Quit, WithdrawsKeepAwakeThenEndsWithZero) {
  Shell s;
  s.commands.quit();
  // Keep-awake must be withdrawn before the exit request, so the order is part of the check.
  EXPECT_EQ(s.host.calls, (Calls{"keep_awake off", "exit 0"}));
}

// The first call creates the window and the second brings the existing one forward. The two
// windows differ in order: lyrics are shown before being unminimized, the manual after.
TEST(PopOuts, CreatedOnceThenShownInTheirOwnOrder) {
  Shell s;
  ASSERT_TRUE(s.commands.lyrics_popout());
  ASSERT_TRUE(s.commands.manual_open());
  EXPECT_EQ(s.host.calls, (Calls{"create lyrics", "create manual"}));

  s.host.calls.clear();
  ASSERT_TRUE(s.commands.lyrics_popout());
  ASSERT_TRUE(s.commands.manual_open());
  EXPECT_EQ(s.host.calls, (Calls{"show lyrics", "unminimize lyrics", "focus lyrics", "unminimize manual",
                                 "show manual", "focus manual"}));
}

// A failed creation is passed on with its text unchanged. For a window that already exists, a
// failed show makes `manual_open` fail, but not `lyrics_popout`.
TEST(PopOuts, FailuresThatRejectAndOnesThatDoNot) {
  Shell s;
  s.host.create_result = fail("a window with label `lyrics` already exists");
  auto created = s.commands.lyrics_popout();
  ASSERT_FALSE(created);
  EXPECT_EQ(created.error(), "a window with label `lyrics` already exists");

  // With both windows present the commands take the show path, so the failing `create_result` no
  // longer plays a part.
  s.host.windows.insert("lyrics");
  s.host.windows.insert("manual");
  s.host.show_result = fail("the window is gone");
  EXPECT_TRUE(s.commands.lyrics_popout());  // a failed show is ignored for the lyrics
  s.host.calls.clear();
  auto shown = s.commands.manual_open();
  ASSERT_FALSE(shown);
  EXPECT_EQ(shown.error(), "the window is gone");
  EXPECT_EQ(s.host.calls, (Calls{"unminimize manual", "show manual"}));  // no focus after a failed show
}

}  // namespace
