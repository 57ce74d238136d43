#pragma once

#include <webkit2/webkit2.h>

namespace velmo::platform::gtk {

// Watches the web process behind `view`: a page whose process crashed or ran
// out of memory is loaded again (a crash must not leave an empty window), and
// the log tells when the process stops or starts answering again. A page that
// crashes again within a minute of being reloaded is left as it is, so a page
// that cannot start does not restart for ever.
void recover_crashed_page(WebKitWebView* view, const char* label);

}  // namespace velmo::platform::gtk
