#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

namespace velmo::platform::gtk {

// A page's own print() opens nothing: the player's pages are not made to be
// printed, and no script opens a dialog of the desktop's.
void refuse_script_printing(WebKitWebView* view);

// The manual is a document with a print layout of its own: in its window
// Ctrl+P opens the desktop's print dialog, as a browser's would, and prints
// the page with its print rules.
void print_on_ctrl_p(GtkWindow* window, WebKitWebView* view);

}  // namespace velmo::platform::gtk
