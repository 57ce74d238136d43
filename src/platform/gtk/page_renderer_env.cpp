#include "platform/gtk/page_renderer_env.hpp"

namespace velmo::platform::gtk {

namespace {

constexpr const char* kDisableDmabuf = "WEBKIT_DISABLE_DMABUF_RENDERER";
bool set_by_us = false;

}  // namespace

void turn_off_unused_page_renderer() {
  if (g_getenv(kDisableDmabuf)) return;
  g_setenv(kDisableDmabuf, "1", TRUE);
  set_by_us = true;
}

void give_user_environment(GAppLaunchContext* context) {
  if (set_by_us) g_app_launch_context_unsetenv(context, kDisableDmabuf);
}

}  // namespace velmo::platform::gtk
