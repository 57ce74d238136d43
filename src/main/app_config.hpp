#pragma once
// The built-in application configuration: constant data, never read from disk.
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace velmo::main {

struct Identity {
  std::string_view product_name;
  std::string_view version;
  std::string_view identifier;
  std::string_view description;
  std::string_view package_name;
  std::string_view authors;
};

struct Rgba {
  uint8_t r, g, b, a;
};

struct WindowConfig {
  std::string_view label;
  std::string_view page;  // an embedded page
  std::string_view title;
  int width, height;
  std::optional<int> min_width, min_height;
  bool center;
  bool resizable;
  bool visible;
  bool decorations;
  bool always_on_top;
  Rgba background;
  bool focus;
  bool skip_taskbar;
  // The window whose page's web process this one's page runs in, when it
  // exists; empty: a process of its own.
  std::string_view shares_process_of = {};
};

const Identity& identity();

// The windows created at start, in order: "main" then "splash".
std::span<const WindowConfig> start_windows();
// Every window the program can have, those made on demand included.
const WindowConfig* window_config(std::string_view label);

// The page scheme, its origin, and the address of a page in it.
inline constexpr std::string_view kPageScheme = "vel";
inline constexpr std::string_view kPageOrigin = "vel://localhost";

}  // namespace velmo::main
