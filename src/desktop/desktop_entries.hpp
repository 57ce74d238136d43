#pragma once
// The desktop's application entries (freedesktop .desktop files), read by
// the desktop's own key-file and quoting rules in the program.
#include <filesystem>
#include <optional>
#include <string>

namespace velmo::desktop {

class DesktopEntries {
 public:
  virtual ~DesktopEntries() = default;
  // The program an entry runs: its TryExec, else the first word of its Exec
  // as the entry's quoting rules split it. Nothing for a file that is no
  // desktop entry or names no program.
  virtual std::optional<std::string> program_of(const std::filesystem::path& entry) = 0;
};

}  // namespace velmo::desktop
