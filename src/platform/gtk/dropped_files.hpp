#pragma once
#include <webkit2/webkit2.h>

#include "desktop/event_sink.hpp"

namespace velmo::platform::gtk {

// Files dragged from another program onto the player's page. The web view
// gives a page neither the files of such a drop nor their file: addresses
// (it hides local paths from pages), so the program hands them over itself:
// once a drag that carried local files drops on `view`, the files they name
// (main::local_file_paths, sorted by shell::sort_dropped_files) go to the
// pages as the event "vel-files-dropped" {"files", "skins", "presets",
// "others", "x", "y"}, the point in the page's own pixels. `events` outlives
// every drop.
void send_dropped_files(WebKitWebView* view, desktop::EventSink& events);

}  // namespace velmo::platform::gtk
