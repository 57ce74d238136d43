#include "main/app_config.hpp"

#include "util/data_dir.hpp"

namespace velmo::main {

namespace {

constexpr Identity kIdentity{
    .product_name = "VELMO",
    .version = VELMO_VERSION,
    .identifier = kAppIdentifier,
    .description = "VELMO music player",
    .package_name = "velmo",
    .authors = "The VELMO developers",
};

// "main" is the player: frameless, its page draws its own title bar. It is
// created hidden and shown when the page reports ready. "splash" is shown at
// once, centred above other windows; its page runs in the player page's web
// process, which is starting anyway: a second process starting beside it
// took the player's page a tenth of a second longer to start, a third of a
// second on two cores. "lyrics" and "manual" are made on demand with the
// system's frame, placed by the window manager.
constexpr WindowConfig kWindows[] = {
    {"main", "index.html", "VELMO Media Player", 1280, 760, 300, 160, false, true, false, false, false,
     {0, 0, 0, 255}, true, false},
    {"splash", "splash.html", "VELMO Media Player", 460, 280, std::nullopt, std::nullopt, true, false, true, false,
     true, {13, 13, 18, 255}, true, false, "main"},
    {"lyrics", "lyrics.html", "Lyrics", 440, 680, 260, 200, false, true, true, true, false, {10, 12, 16, 255}, true,
     false},
    {"manual", "manual/index.html", "VELMO - User Manual", 1240, 900, 420, 320, false, true, true, true, false,
     {255, 255, 255, 255}, true, false},
};

}  // namespace

const Identity& identity() { return kIdentity; }

std::span<const WindowConfig> start_windows() { return std::span(kWindows, 2); }

const WindowConfig* window_config(std::string_view label) {
  for (const auto& w : kWindows)
    if (w.label == label) return &w;
  return nullptr;
}

}  // namespace velmo::main
