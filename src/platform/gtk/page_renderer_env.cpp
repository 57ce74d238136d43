#include "platform/gtk/page_renderer_env.hpp"

#include <array>

namespace velmo::platform::gtk {

namespace {

struct Variable {
  const char* name;
  const char* value;
  bool set_by_us = false;
};

// The DMA-BUF renderer, and the graphics device it would draw on: WebKit
// looks for the device by starting the GL driver on the window's display,
// which held the main loop ~150 ms before the first page could load and the
// splash could show. A path under /dev/null is never a device (nor anything
// else), so WebKit finds none, as on a machine without one. GDK's own GL is
// never used either (the pages' pictures reach the windows without it),
// and its driver's libraries took some 20 MB of the program's memory.
std::array<Variable, 3> variables{{
    {"WEBKIT_DISABLE_DMABUF_RENDERER", "1"},
    {"WEBKIT_WEB_RENDER_DEVICE_FILE", "/dev/null/no-render-device"},
    {"GDK_GL", "disable"},
}};

}  // namespace

void turn_off_unused_page_renderer() {
  for (auto& variable : variables) {
    if (g_getenv(variable.name)) continue;
    g_setenv(variable.name, variable.value, TRUE);
    variable.set_by_us = true;
  }
}

void give_user_environment(GAppLaunchContext* context) {
  for (const auto& variable : variables)
    if (variable.set_by_us) g_app_launch_context_unsetenv(context, variable.name);
}

}  // namespace velmo::platform::gtk
