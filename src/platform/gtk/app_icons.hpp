#pragma once
// The program's logo as the desktop shows it: the windows' icons, the icon
// theme files the desktop entry and the tray name, and the tray's picture.
#include "pages/page_assets.hpp"
#include "platform/gtk/windows.hpp"

namespace velmo::platform::gtk {

// Decodes the logo pictures of the asset table; when every one decodes, gives
// the pictures of 16 to 128 px to "main" and "splash" and, as the default
// icon list, to windows made later, writes the icon theme files (all sizes)
// under the data base and shows the logo in the tray. A picture that does not
// decode skips all of it.
void set_app_icons(const pages::PageAssets& assets, const Windows& windows);

}  // namespace velmo::platform::gtk
