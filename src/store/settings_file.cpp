#include "store/settings_file.hpp"

#include <fmt/format.h>

#include "util/atomic_file.hpp"
#include "util/file_text.hpp"

namespace velmo::store {

std::string load_settings(const std::filesystem::path& data_dir) {
  auto text = read_file_text(data_dir / "settings.json", kSettingsTextLimit);
  return text ? std::move(*text) : std::string();
}

std::string settings_too_large() {
  return fmt::format("The settings are larger than {} MiB and were not saved - the previous settings are kept",
                     kSettingsTextLimit / kMiB);
}

Status save_settings(const std::filesystem::path& data_dir, std::string_view data) {
  // A text the next start could not load would come back as no settings at
  // all: it is refused while the previous file still holds the last good one.
  if (data.size() > kSettingsTextLimit)
    return fail(settings_too_large());
  // Flushed to disk before the rename: a power cut right after a save must
  // not leave an empty settings file behind.
  return write_file_atomically(data_dir / "settings.json", data, data_dir / "settings.json.tmp");
}

}  // namespace velmo::store
