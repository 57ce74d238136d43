/*
 * Checks by table how the drawing mode for web views is picked. An override of exactly `software`
 * or `hardware` settles it; otherwise the renderer's name decides, and a renderer that is
 * unreadable or unnamed falls back to software. The mode and the note that explains it are both
 * compared, so a change of wording fails here just as a change of choice does.
 */
#include <gtest/gtest.h>

#include "main/web_drawing.hpp"

using velmo::main::choose_web_drawing;
using velmo::main::WebDrawing;

namespace {

TEST(WebDrawing, ChosenFromTheOverrideThenTheRenderer) {
  using Renderer = std::expected<std::string, std::string>;
  struct Case {
    std::optional<std::string_view> override_value;
    // Holds the renderer's name or, as the unexpected value, the reason it could not be read; that
    // reason ends up in brackets in the note.
    Renderer renderer;
    WebDrawing drawing;
    const char* note;
  };
  // Letter case does not matter (`LLVMPIPE` is software), and `LLVM` alone proves nothing: the
  // Radeon's name contains it and still counts as hardware.
  const Case cases[] = {
      {std::nullopt, "llvmpipe (LLVM 15.0.6, 256 bits)", WebDrawing::software,
       "web views: software drawing on llvmpipe (LLVM 15.0.6, 256 bits)"},
      {std::nullopt, "softpipe", WebDrawing::software, "web views: software drawing on softpipe"},
      {std::nullopt, "Mesa DRI swrast", WebDrawing::software, "web views: software drawing on Mesa DRI swrast"},
      {std::nullopt, "Software Rasterizer", WebDrawing::software, "web views: software drawing on Software Rasterizer"},
      {std::nullopt, "LLVMPIPE", WebDrawing::software, "web views: software drawing on LLVMPIPE"},
      {std::nullopt, "Mesa Intel(R) UHD Graphics 620 (KBL GT2)", WebDrawing::hardware,
       "web views: hardware drawing on Mesa Intel(R) UHD Graphics 620 (KBL GT2)"},
      {std::nullopt, "AMD Radeon RX 6600 (radeonsi, navi23, LLVM 15.0.6, DRM 3.49)", WebDrawing::hardware,
       "web views: hardware drawing on AMD Radeon RX 6600 (radeonsi, navi23, LLVM 15.0.6, DRM 3.49)"},
      // A renderer that cannot be read or has no name is no proof of a card.
      {std::nullopt, std::unexpected("no graphics device"), WebDrawing::software,
       "web views: software drawing (no graphics device)"},
      {std::nullopt, "", WebDrawing::software, "web views: software drawing (the renderer has no name)"},
      // The override wins either way and needs no renderer.
      {"software", "NVIDIA GeForce RTX 3060/PCIe/SSE2", WebDrawing::software,
       "web views: software drawing (VELMO_WEBVIEW_DRAWING=software)"},
      {"hardware", std::unexpected("no graphics device"), WebDrawing::hardware,
       "web views: hardware drawing (VELMO_WEBVIEW_DRAWING=hardware)"},
      // Any other value is named and set aside.
      {"Hardware", "llvmpipe (LLVM 15.0.6, 256 bits)", WebDrawing::software,
       "web views: software drawing on llvmpipe (LLVM 15.0.6, 256 bits) "
       "(VELMO_WEBVIEW_DRAWING=Hardware is neither software nor hardware)"},
      {"", "Mesa Intel(R) Xe Graphics (TGL GT2)", WebDrawing::hardware,
       "web views: hardware drawing on Mesa Intel(R) Xe Graphics (TGL GT2) "
       "(VELMO_WEBVIEW_DRAWING= is neither software nor hardware)"},
  };
  for (const auto& c : cases) {
    const auto choice = choose_web_drawing(c.override_value, c.renderer);
    // The note serves as the failure label because it differs from row to row.
    EXPECT_EQ(choice.drawing, c.drawing) << c.note;
    EXPECT_EQ(choice.note, c.note);
  }
}

}  // namespace
