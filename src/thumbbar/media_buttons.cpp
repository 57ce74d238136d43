/*
 * Maps a media-control method name to a payload, hands it to the one installed callback and
 * returns it, callback or not.
 */
#include "thumbbar/media_buttons.hpp"

#include <utility>

namespace velmo::thumbbar {

namespace {

std::optional<std::string> payload_of(std::string_view method, bool playing) {
  if (method == "Previous") return "prev";
  if (method == "Next") return "next";
  if (method == "PlayPause") return "toggle";
  // Play and Pause share one toggle, so each counts only when it would change the state.
  if (method == "Play" && !playing) return "toggle";
  if (method == "Pause" && playing) return "toggle";
  return std::nullopt;
}

}  // namespace

void MediaButtons::install(Callback callback) {
  if (!callback_) callback_ = std::move(callback);
}

std::optional<std::string> MediaButtons::press(std::string_view method) {
  auto payload = payload_of(method, playing_);
  if (payload && callback_) callback_(*payload);
  return payload;
}

}  // namespace velmo::thumbbar
