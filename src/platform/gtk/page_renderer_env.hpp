#pragma once

#include <gio/gio.h>

namespace velmo::platform::gtk {

// Pages drawn in software never use WebKit's DMA-BUF renderer, a graphics
// device or GDK's GL; left on, the web context and every web process still
// probe the graphics driver before a page can start (the player's page began
// ~150 ms later each time). Turned off through WebKit's and GDK's
// environment variables, each unless the user set it; call before GTK and
// WebKit start, and only when the web views draw in software.
void turn_off_unused_page_renderer();

// Programs the desktop starts for us (a browser that may itself be built on
// WebKit) get the user's own environment, without the variables set above.
void give_user_environment(GAppLaunchContext* context);

}  // namespace velmo::platform::gtk
