#pragma once
// The desktop's media controls and media keys: an MPRIS2 player on the
// session bus, "org.mpris.MediaPlayer2.velmo". It also stands between the
// shell and the keep-awake request, whose state is its PlaybackStatus.
#include <gio/gio.h>

#include <string>

#include "desktop/keep_awake.hpp"
#include "thumbbar/media_buttons.hpp"

namespace velmo::platform::gtk {

class MediaControls : public desktop::KeepAwake {
 public:
  explicit MediaControls(desktop::KeepAwake& inner) : inner_(inner) {}
  ~MediaControls() override;
  MediaControls(const MediaControls&) = delete;
  MediaControls& operator=(const MediaControls&) = delete;

  // Publishes the player on `bus`; its buttons run `callback` on the main
  // thread. A failure leaves nothing registered and is only logged.
  void install(GDBusConnection* bus, thumbbar::MediaButtons::Callback callback);

  void set(bool on) override;

  // For the bus handlers.
  thumbbar::MediaButtons& buttons() { return buttons_; }

 private:
  void announce_status();
  void unregister();

  desktop::KeepAwake& inner_;
  thumbbar::MediaButtons buttons_;
  GDBusConnection* bus_ = nullptr;
  guint root_id_ = 0;
  guint player_id_ = 0;
  guint name_id_ = 0;
};

}  // namespace velmo::platform::gtk
