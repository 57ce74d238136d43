/*
 * Works out the per-user data folder from the environment without creating anything on disk.
 */
#include "util/data_dir.hpp"

#include <cstdlib>

namespace velmo {

namespace {

// An unset, empty or relative value fails this test and counts as not given.
bool absolute_text(std::string_view s) { return s.starts_with('/'); }

std::string_view env_text(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

}  // namespace

Result<std::filesystem::path> data_base_dir_of(std::string_view xdg_data_home, std::string_view home) {
  if (absolute_text(xdg_data_home)) return std::filesystem::path(xdg_data_home);
  // With no usable XDG_DATA_HOME, a home of "/home/u" gives "/home/u/.local/share".
  if (absolute_text(home)) return std::filesystem::path(home) / ".local" / "share";
  return fail("unknown path");
}

Result<std::filesystem::path> data_base_dir() { return data_base_dir_of(env_text("XDG_DATA_HOME"), env_text("HOME")); }

Result<std::filesystem::path> sibling_data_dir(const char* identifier) {
  auto base = data_base_dir();
  if (!base) return base;
  return *base / identifier;
}

Result<std::filesystem::path> app_data_dir() { return sibling_data_dir(kAppIdentifier); }

// For callers that cannot handle an error: the failure is swallowed and the current folder stands
// in.
std::filesystem::path app_data_dir_or_cwd() {
  auto dir = app_data_dir();
  return dir ? *dir : std::filesystem::path(".");
}

}  // namespace velmo
