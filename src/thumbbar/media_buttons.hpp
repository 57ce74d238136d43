#pragma once
// What the desktop's media controls (MPRIS) ask of the player, as the pages
// hear it: the same "vel-tray" payloads as the tray. The player counts as
// playing while its keep-awake request is on, which the pages set exactly
// while music plays.
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace velmo::thumbbar {

class MediaButtons {
 public:
  using Callback = std::function<void(std::string_view payload)>;

  // The first callback offered stays; a later one is dropped.
  void install(Callback callback);

  // A method of org.mpris.MediaPlayer2.Player. Runs the callback with the
  // payload it stands for and answers that payload, or nullopt for a method
  // that does nothing here (Stop, Seek, SetPosition, OpenUri, and Play or
  // Pause when the player already is in that state).
  std::optional<std::string> press(std::string_view method);

  void set_playing(bool playing) { playing_ = playing; }
  bool playing() const { return playing_; }
  // "Playing" or "Paused".
  std::string_view playback_status() const { return playing_ ? "Playing" : "Paused"; }

 private:
  Callback callback_;
  bool playing_ = false;
};

}  // namespace velmo::thumbbar
