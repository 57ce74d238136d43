/*
 * Assembles each window's settings text from pieces and writes it as one file. New text and kept
 * stretches both grow the window's entry through append; save takes that entry out, adds its own
 * text and writes the whole. A successful save becomes the text that later keep calls copy from.
 * The public methods take the mutex, and the private helpers rely on it being held.
 */
#include "store/settings_saves.hpp"

#include "store/settings_file.hpp"
#include "util/file_text.hpp"

namespace velmo::store {

SettingsSaves::SettingsSaves(std::filesystem::path data_dir) : data_dir_(std::move(data_dir)) {}

Result<uint64_t> SettingsSaves::append(std::string_view window, std::string_view text) {
  auto it = gathered_.find(window);
  if (it == gathered_.end()) it = gathered_.emplace(std::string(window), std::string()).first;
  // Past the size a save may have, the pieces can only end in a refusal:
  // they are dropped at once instead of growing further.
  if (it->second.size() + text.size() > kSettingsTextLimit) {
    gathered_.erase(it);
    return fail(settings_too_large());
  }
  it->second.append(text);
  return it->second.size();
}

Result<uint64_t> SettingsSaves::add(std::string_view window, std::string_view text) {
  std::lock_guard lock(mutex_);
  return append(window, text);
}

Result<uint64_t> SettingsSaves::keep(std::string_view window, uint64_t from, uint64_t to, uint64_t of) {
  std::lock_guard lock(mutex_);
  // Numbers start at 1, so 0 never names a save. With "abcdef" as the last text, from 2 and to 5
  // append "cde".
  if (of == 0 || of != last_number_ || from > to || to > last_.size()) {
    forget_locked(window);
    return fail("The settings saved before have changed since - the whole text must be sent again");
  }
  // In a two-byte character C3 A9, the offset of A9 is refused: A9 & C0 is 80, a continuation
  // byte.
  if (!between_characters(from) || !between_characters(to)) {
    forget_locked(window);
    return fail("That stretch of the settings saved before cuts a character in two - the whole text must be sent again");
  }
  return append(window, std::string_view(last_).substr(from, to - from));
}

void SettingsSaves::forget(std::string_view window) {
  std::lock_guard lock(mutex_);
  forget_locked(window);
}

void SettingsSaves::forget_locked(std::string_view window) {
  if (auto it = gathered_.find(window); it != gathered_.end()) gathered_.erase(it);
}

// The last text written is UTF-8, so a byte that is no continuation byte
// begins a character.
bool SettingsSaves::between_characters(uint64_t at) const {
  return at == last_.size() || (static_cast<unsigned char>(last_[at]) & 0xC0) != 0x80;
}

Result<uint64_t> SettingsSaves::save(std::string_view window, std::string_view data) {
  std::lock_guard lock(mutex_);
  std::string text;
  if (auto it = gathered_.find(window); it != gathered_.end()) {
    // Taken out before the write, so a refused save leaves no pieces for the next one.
    text = std::move(it->second);
    gathered_.erase(it);
  }
  text.append(data);
  if (auto saved = save_settings(data_dir_, text); !saved) return fail(saved.error());
  // Reached only after a successful write: a failed save leaves the earlier text and number usable
  // by keep.
  last_ = std::move(text);
  return ++last_number_;
}

}  // namespace velmo::store
