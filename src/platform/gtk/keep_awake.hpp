#pragma once
#include <gtk/gtk.h>

#include "desktop/keep_awake.hpp"

namespace velmo::platform::gtk {

// The desktop's idle and suspend inhibition through the GTK application.
class GtkKeepAwake : public desktop::KeepAwake {
 public:
  explicit GtkKeepAwake(GtkApplication* app) : app_(app) {}
  void set(bool on) override;

 private:
  GtkApplication* app_;
  guint cookie_ = 0;  // main thread only
};

}  // namespace velmo::platform::gtk
