#pragma once
// The front end's settings text, kept in `settings.json` in the data folder.
// The text is the front end's own: stored and handed back byte for byte,
// never parsed here.
#include <filesystem>
#include <string>
#include <string_view>

#include "util/result.hpp"

namespace velmo::store {

// The whole text of `settings.json`, or "" when it is missing, unreadable or
// not UTF-8.
std::string load_settings(const std::filesystem::path& data_dir);

// Why a settings text over the size `load_settings` reads is not saved.
std::string settings_too_large();

// Replaces `settings.json` with `data` in one step; fails with the
// file-system error's text, or when `data` is over the size `load_settings`
// reads, and then leaves the previous file as it was.
Status save_settings(const std::filesystem::path& data_dir, std::string_view data);

}  // namespace velmo::store
