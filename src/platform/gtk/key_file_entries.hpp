#pragma once
// Desktop entries read with GLib's key-file reader and shell-word splitter,
// the rules the desktop itself starts entries by.
#include "desktop/desktop_entries.hpp"

namespace velmo::platform::gtk {

class KeyFileEntries final : public desktop::DesktopEntries {
 public:
  std::optional<std::string> program_of(const std::filesystem::path& entry) override;
};

}  // namespace velmo::platform::gtk
