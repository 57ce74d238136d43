/*
 * Picks how the web views draw and words the reason for the log. A valid override decides alone;
 * otherwise the renderer's name does, and doubt falls to software. The chosen value then goes into
 * the script that tells the page.
 */
#include "main/web_drawing.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cctype>

namespace velmo::main {

// The match is exact: "Software" or an empty value counts as no override, and an unset one
// compares unequal to both words.
std::optional<WebDrawing> forced_web_drawing(std::optional<std::string_view> override_value) {
  if (override_value == "software") return WebDrawing::software;
  if (override_value == "hardware") return WebDrawing::hardware;
  return std::nullopt;
}

bool is_software_renderer(std::string_view renderer) {
  std::string lower(renderer);
  // Taken as unsigned char because tolower is undefined for negative values, which bytes above 127
  // can be where char is signed.
  std::ranges::transform(lower, lower.begin(), [](unsigned char c) { return std::tolower(c); });
  // Mesa's classic software driver calls itself "Software Rasterizer".
  constexpr std::array kSoftware{"llvmpipe", "softpipe", "swrast", "software rasterizer"};
  return std::ranges::any_of(kSoftware, [&](std::string_view name) { return lower.find(name) != std::string::npos; });
}

WebDrawingChoice choose_web_drawing(std::optional<std::string_view> override_value,
                                    const std::expected<std::string, std::string>& renderer) {
  const auto forced = forced_web_drawing(override_value);
  if (forced) {
    const auto* name = *forced == WebDrawing::hardware ? "hardware" : "software";
    return {*forced, fmt::format("web views: {} drawing ({}={})", name, kWebDrawingVariable, name)};
  }
  // A misspelt override is named, so whoever set it sees why it did nothing.
  const std::string ignored =
      override_value ? fmt::format(" ({}={} is neither software nor hardware)", kWebDrawingVariable, *override_value)
                     : std::string();
  if (!renderer) return {WebDrawing::software, fmt::format("web views: software drawing ({}){}", renderer.error(), ignored)};
  // An empty name contains none of the software names and would come out as hardware below, so it
  // is caught first.
  if (renderer->empty()) return {WebDrawing::software, fmt::format("web views: software drawing (the renderer has no name){}", ignored)};
  const auto drawing = is_software_renderer(*renderer) ? WebDrawing::software : WebDrawing::hardware;
  // With the override "soft" and the renderer "llvmpipe" the note reads "web views: software
  // drawing on llvmpipe (VELMO_WEBVIEW_DRAWING=soft is neither software nor hardware)".
  return {drawing, fmt::format("web views: {} drawing on {}{}", drawing == WebDrawing::hardware ? "hardware" : "software",
                               *renderer, ignored)};
}

std::string web_drawing_script(WebDrawing drawing) {
  // Doubled braces are fmt's escape for single ones. A property defined this way is read-only by
  // default, so later page scripts cannot assign another value.
  return fmt::format("Object.defineProperty(window, '__velDrawing', {{ value: '{}' }});",
                     drawing == WebDrawing::hardware ? "hardware" : "software");
}

}  // namespace velmo::main
