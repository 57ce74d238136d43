#pragma once

#include <webkit2/webkit2.h>

namespace velmo::platform::gtk {

// The web view's own right-click menu never shows: its Back, Forward, Stop
// and Reload would leave or restart the player's page. Pages that want a menu
// draw their own; a right-click in an editable text field still gets the
// editing items (cut, copy, paste, delete, select all) and nothing else.
void keep_only_editing_menus(WebKitWebView* view);

}  // namespace velmo::platform::gtk
