#pragma once
// How every web view of the program draws: the page's windows and the hidden
// view the visual presets draw in.
#include <webkit2/webkit2.h>

#include "main/web_drawing.hpp"

namespace velmo::platform::gtk {

// WebGL on, also in workers; on software drawing no GL compositing.
void set_up_drawing(WebKitSettings* settings, main::WebDrawing drawing);

}  // namespace velmo::platform::gtk
