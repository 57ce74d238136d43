/*
 * Lets the user point at Picard and stores the answer where the search looks first. The picked
 * path is turned into a program path, which is tested and then written to each remembered-path
 * file whose folder exists. One successful write is enough, and the caller gets back the path as
 * picked, not the program found inside a bundle.
 */
#include "tagedit/picard_locate.hpp"

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>

#include "util/file_name.hpp"
#include "util/text.hpp"
#include "util/utf8.hpp"

namespace velmo::tagedit {

namespace fs = std::filesystem;

namespace {

bool is_folder(const fs::path& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The folder's entries that pass the regular-file test, by path (byte order);
// a folder that cannot be read gives none.
std::vector<std::string> plain_files_in(const fs::path& folder) {
  std::vector<std::string> files;
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
    if (is_regular_file_path(it->path().string())) files.push_back(it->path().string());
  std::ranges::sort(files);
  return files;
}

}  // namespace

std::string picard_program_for_pick(const std::string& picked) {
  // A folder without the "app" extension comes back unchanged and then fails the caller's
  // regular-file test.
  if (!is_folder(picked) || extension_of(picked) != "app") return picked;
  const auto files = plain_files_in(fs::path(picked) / "Contents" / "MacOS");
  if (files.empty()) return picked;
  const std::string stem = lower_case(stem_of(picked));
  // The file's name is sought in the bundle's name, not the reverse: "MusicBrainz Picard.app"
  // contains "picard", so that file wins over a "helper" sorted before it.
  const auto named = std::ranges::find_if(files, [&](const std::string& file) {
    return stem.find(lower_case(fs::path(file).filename().string())) != std::string::npos;
  });
  return named != files.end() ? *named : files.front();
}

Result<std::string> picard_locate(desktop::Dialogs& dialogs, const PicardEnv& env) {
  const auto chosen = dialogs.choose_file(kPicardLocateTitle, {});
  if (!chosen) return std::string();
  const std::string picked = to_valid_utf8(chosen->native());
  const std::string program = picard_program_for_pick(picked);
  // Tested before the loop, so a bad pick leaves the paths already remembered as they were.
  if (!is_regular_file_path(program)) return fail("that file does not exist");
  bool saved = false;
  for (const auto& file : picard_path_files(env)) {
    if (!file.has_parent_path() || !is_folder(file.parent_path())) continue;  // no folder is created
    // The write must stay on the left of ||: with `saved` first, the loop would stop writing after
    // the first success.
    saved = write_remembered_path(file, program).has_value() || saved;
  }
  if (!saved) return fail("could not save the Picard location");
  return picked;
}

}  // namespace velmo::tagedit
