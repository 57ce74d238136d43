/*
 * Feeds media player method names to MediaButtons and checks the payload that press returns
 * against the one its installed callback receives. The playing state is set beforehand, since it
 * decides whether Play and Pause do anything.
 */
#include "thumbbar/media_buttons.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace velmo::thumbbar {
namespace {

// Play and Pause share the "toggle" payload, so Play while playing would pause the music if it
// were sent; such a press gives nullopt.
TEST(MediaButtons, MethodsBecomeTrayPayloadsAndPlayOrPauseOnlyWhenTheyChangeTheState) {
  struct Case {
    const char* method;
    bool playing;
    std::optional<std::string> payload;
  } cases[] = {
      {"Previous", false, "prev"},  {"Next", true, "next"},      {"PlayPause", false, "toggle"},
      {"PlayPause", true, "toggle"}, {"Play", false, "toggle"},   {"Play", true, std::nullopt},
      {"Pause", true, "toggle"},    {"Pause", false, std::nullopt}, {"Stop", true, std::nullopt},
      {"Seek", true, std::nullopt}, {"SetPosition", true, std::nullopt}, {"OpenUri", false, std::nullopt},
      {"Raise", false, std::nullopt},
  };
  for (const auto& c : cases) {
    MediaButtons buttons;
    std::vector<std::string> sent;
    buttons.install([&](std::string_view p) { sent.emplace_back(p); });
    buttons.set_playing(c.playing);
    EXPECT_EQ(buttons.press(c.method), c.payload) << c.method;
    // No payload must also mean no call, not a call with empty text.
    EXPECT_EQ(sent, c.payload ? std::vector<std::string>{*c.payload} : std::vector<std::string>{}) << c.method;
  }
}

TEST(MediaButtons, TheFirstCallbackStaysAndTheStatusFollowsPlaying) {
  MediaButtons buttons;
  EXPECT_EQ(buttons.press("Next"), "next");  // no callback yet: nothing to call
  std::vector<std::string> first, second;
  buttons.install([&](std::string_view p) { first.emplace_back(p); });
  // A second install is ignored, so "prev" reaches the first list alone.
  buttons.install([&](std::string_view p) { second.emplace_back(p); });
  buttons.press("Previous");
  EXPECT_EQ(first, std::vector<std::string>{"prev"});
  EXPECT_TRUE(second.empty());
  EXPECT_EQ(buttons.playback_status(), "Paused");
  buttons.set_playing(true);
  EXPECT_EQ(buttons.playback_status(), "Playing");
}

}  // namespace
}  // namespace velmo::thumbbar
