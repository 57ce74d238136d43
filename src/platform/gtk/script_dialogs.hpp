#pragma once

#include <webkit2/webkit2.h>

namespace velmo::platform::gtk {

// No page shows the web view's own script dialogs: an alert, a question or a
// prompt from page code stops every script of that page until it is closed,
// and a library's alert over a half-drawn window is all the user would see.
// The pages ask their questions in boxes of their own; whatever script
// dialog still comes is written to the log and answered at once: an alert is
// dismissed, a question answered no (the page acts only on yes), a prompt
// given no text, and leaving the page allowed.
void answer_script_dialogs(WebKitWebView* view, const char* label);

}  // namespace velmo::platform::gtk
