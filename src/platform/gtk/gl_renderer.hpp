#pragma once

#include <expected>
#include <string>

namespace velmo::platform::gtk {

// The name of the GL renderer the web views would draw with (GL_RENDERER of
// an EGL context on the first graphics device), or why it could not be read.
// A machine without a render node has no graphics card to draw on and is
// answered at once; otherwise the driver is loaded in a short-lived child
// process, so a driver that crashes or hangs costs neither the program nor
// its memory. Call before GTK starts, while the process has one thread.
std::expected<std::string, std::string> read_gl_renderer();

}  // namespace velmo::platform::gtk
