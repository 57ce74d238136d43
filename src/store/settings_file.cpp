#include "store/settings_file.hpp"

#include "util/atomic_file.hpp"
#include "util/file_text.hpp"

namespace velmo::store {

std::string load_settings(const std::filesystem::path& data_dir) {
  auto text = read_file_text(data_dir / "settings.json", kSettingsTextLimit);
  return text ? std::move(*text) : std::string();
}

Status save_settings(const std::filesystem::path& data_dir, std::string_view data) {
  // Flushed to disk before the rename: a power cut right after a save must
  // not leave an empty settings file behind.
  return write_file_atomically(data_dir / "settings.json", data, data_dir / "settings.json.tmp");
}

}  // namespace velmo::store
