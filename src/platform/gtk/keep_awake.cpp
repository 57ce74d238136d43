/*
 * Holds at most one GTK inhibition, with cookie_ as both its handle and the on/off state, so
 * repeated calls with the same value do not stack.
 */
#include "platform/gtk/keep_awake.hpp"

#include <utility>

#include "platform/gtk/main_thread.hpp"

namespace velmo::platform::gtk {

void GtkKeepAwake::set(bool on) {
  on_main_thread([&] {
    if (on && cookie_ == 0) {
      cookie_ = gtk_application_inhibit(
          app_, nullptr, GtkApplicationInhibitFlags(GTK_APPLICATION_INHIBIT_IDLE | GTK_APPLICATION_INHIBIT_SUSPEND),
          "Playing music");
    } else if (!on && cookie_ != 0) {
      gtk_application_uninhibit(app_, std::exchange(cookie_, 0u));
    }
  });
}

}  // namespace velmo::platform::gtk
