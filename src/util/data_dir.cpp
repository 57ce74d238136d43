#include "util/data_dir.hpp"

#include <cstdlib>

namespace velmo {

namespace {

bool absolute_text(const char* s) { return s != nullptr && s[0] == '/'; }

}  // namespace

Result<std::filesystem::path> data_base_dir() {
  const char* xdg = std::getenv("XDG_DATA_HOME");
  if (absolute_text(xdg)) return std::filesystem::path(xdg);
  const char* home = std::getenv("HOME");
  if (absolute_text(home)) return std::filesystem::path(home) / ".local" / "share";
  return fail("unknown path");
}

Result<std::filesystem::path> sibling_data_dir(const char* identifier) {
  auto base = data_base_dir();
  if (!base) return base;
  return *base / identifier;
}

Result<std::filesystem::path> app_data_dir() { return sibling_data_dir(kAppIdentifier); }

std::filesystem::path app_data_dir_or_cwd() {
  auto dir = app_data_dir();
  return dir ? *dir : std::filesystem::path(".");
}

}  // namespace velmo
