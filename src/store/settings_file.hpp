#pragma once
// The front end's settings text, kept in `settings.json` in the data folder.
// The text is the front end's own: stored and handed back byte for byte.
// It is only checked to be one JSON object, the least a start needs to read
// it back: a file it could not read would start the player on its defaults,
// and their first save would replace everything the user had.
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "util/result.hpp"

namespace velmo::store {

// The whole text of `settings.json`, or "" when it is missing, unreadable or
// not UTF-8.
std::string load_settings(const std::filesystem::path& data_dir);

// Why a settings text over the size `load_settings` reads is not saved.
std::string settings_too_large();

// Succeeds when `text` is settings a start can read back: one JSON object
// (and so UTF-8), with nothing but blanks around it. The failure says what
// is wrong with it.
Status check_settings_text(std::string_view text);

// Replaces `settings.json` with `data` in one step; fails with the
// file-system error's text, when `data` is over the size `load_settings`
// reads, or when it is not a settings text (check_settings_text), and then
// leaves the previous file as it was.
Status save_settings(const std::filesystem::path& data_dir, std::string_view data);

// Run once at start, before the page can save: a `settings.json` a start
// cannot read (cut short, not UTF-8, over the size limit, not an object, not
// a file) is moved to "settings.json.unreadable-{UTC date}", or with "-2",
// "-3"... after the date when that name is taken, never over an earlier one.
// Answers where it went; none when nothing needed moving (no file, an empty
// one, readable settings) or the move failed.
std::optional<std::filesystem::path> keep_unreadable_settings_aside(
    const std::filesystem::path& data_dir, std::chrono::system_clock::time_point now = std::chrono::system_clock::now());

}  // namespace velmo::store
