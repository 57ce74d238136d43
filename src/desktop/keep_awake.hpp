#pragma once
// The request that the system and the display stay on while music plays.

namespace velmo::desktop {

class KeepAwake {
 public:
  virtual ~KeepAwake() = default;
  // On asks the desktop not to idle or suspend; off withdraws the request.
  virtual void set(bool on) = 0;
};

}  // namespace velmo::desktop
