#pragma once
// The first start with a data folder takes over the former product's data
// beside it: missing files are copied in and its database takes our name.
// A marker makes this happen at most once per data folder.
#include <filesystem>

namespace velmo::store {

// Runs once per data folder, before anything opens a database in it. Every
// failure is ignored.
void migrate_data_folder(const std::filesystem::path& data_dir);

// Copies what `target` lacks of `source`, recursively, merging into folders
// that exist and never touching an entry that exists. Web-view data folders
// ("EBWebView") are left out. Every failure is ignored.
void copy_dir_missing(const std::filesystem::path& source, const std::filesystem::path& target);

}  // namespace velmo::store
