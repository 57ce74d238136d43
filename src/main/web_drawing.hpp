#pragma once
// How the web views draw: on the graphics card through WebKit's own
// acceleration, or in software. Compositing GL in software costs far more
// than plain software drawing, so a machine whose GL renderer is itself a
// software one (or whose renderer cannot be read) draws in software.
#include <expected>
#include <optional>
#include <string>
#include <string_view>

namespace velmo::main {

enum class WebDrawing { software, hardware };

// The environment variable that overrides the choice: "software" or "hardware".
inline constexpr std::string_view kWebDrawingVariable = "VELMO_WEBVIEW_DRAWING";

struct WebDrawingChoice {
  WebDrawing drawing;
  std::string note;  // the log line that says what was chosen and why
};

// The drawing the override asks for, or nothing when it is unset or neither
// "software" nor "hardware".
std::optional<WebDrawing> forced_web_drawing(std::optional<std::string_view> override_value);

// Whether a GL renderer string names a renderer that draws on the processor
// (Mesa's llvmpipe, softpipe or swrast).
bool is_software_renderer(std::string_view renderer);

// The choice from the override and the renderer, which is the renderer's
// name or why it could not be read (only looked at without a valid override).
WebDrawingChoice choose_web_drawing(std::optional<std::string_view> override_value,
                                    const std::expected<std::string, std::string>& renderer);

// The script every page runs before its own: `window.__velDrawing` names
// the drawing ("software" or "hardware"), so the page can keep to what
// software drawing bears from its first frame on.
std::string web_drawing_script(WebDrawing drawing);

}  // namespace velmo::main
