#include "ownlib/commands.hpp"

#include <fmt/format.h>

#include "ownlib/library_db.hpp"
#include "ownlib/scan.hpp"
#include "ownlib/watcher.hpp"
#include "desktop/dialogs.hpp"
#include "util/page_path.hpp"
#include "util/utf8.hpp"

namespace velmo::ownlib {

std::vector<std::string> own_roots(const OwnLib& own) { return list_roots(own.db()); }

Result<std::string> own_add_root(OwnLib& own, desktop::Dialogs& dialogs) {
  const auto chosen = dialogs.choose_folder(desktop::kAddFolderTitle);
  if (!chosen) return std::string();
  // The library holds its paths as text, and the text form of a name that
  // is not valid UTF-8 (with U+FFFD) names no folder: stored, it would be
  // "added" and every scan would find nothing in it.
  const std::string& path = chosen->native();
  if (!is_valid_utf8(path))
    return fail(fmt::format("{} - its name is not valid text; rename the folder and add it again", to_valid_utf8(path)));
  {
    auto db = open_library_db(own.db());
    if (!db) return std::unexpected(db.error());
    auto insert = db->prepare("INSERT OR IGNORE INTO roots (path) VALUES (?1)");
    if (!insert) return std::unexpected(insert.error());
    if (auto run = insert->bind(1, path).run(); !run) return std::unexpected(run.error());
  }
  start_own_scan(own);
  return path;
}

Status own_remove_root(const OwnLib& own, std::string_view path) {
  auto db = open_library_db(own.db());
  if (!db) return std::unexpected(db.error());
  auto root = db->prepare("DELETE FROM roots WHERE path=?1");
  if (!root) return std::unexpected(root.error());
  if (auto run = root->bind(1, path).run(); !run) return std::unexpected(run.error());

  // An empty path names no folder, and its prefix would be "/", under which
  // every song lies: only the root row (if any) goes.
  if (path.empty()) return {};
  std::string_view folder = path;
  while (folder.ends_with('/')) folder.remove_suffix(1);
  const std::string prefix = std::string(folder) + "/";
  // substr() counts characters of a text value, so the prefix is compared
  // whole and byte for byte: a sibling "Music2" stays when "Music" goes.
  auto tracks = db->prepare("DELETE FROM tracks WHERE substr(path, 1, ?1) = ?2");
  if (!tracks) return std::unexpected(tracks.error());
  return tracks->bind(1, static_cast<int64_t>(count_chars(prefix))).bind(2, prefix).run();
}

Json own_state(const OwnLib& own) {
  const ScanProgress& p = own.progress();
  const bool running = p.running;
  const uint64_t done = p.done;
  const uint64_t total = p.total;
  return Json{{"running", running}, {"done", done}, {"total", total}, {"last", p.last()}};
}

using command::answer;
using command::answer_null;
using command::CommandContext;
using command::CommandResult;

CommandResult cmd_own_roots(CommandContext& c) {
  Json roots = Json::array();
  for (auto& root : own_roots(c.args.own())) roots.push_back(std::move(root));
  return answer(roots);
}

CommandResult cmd_own_add_root(CommandContext& c) {
  // Without a desktop there is no dialog to show: the same as a cancel.
  if (!c.app.dialogs) return answer(Json(""));
  auto path = own_add_root(c.args.own(), *c.app.dialogs);
  if (!path) return fail(path.error());
  return answer(Json(std::move(*path)));
}

CommandResult cmd_own_remove_root(CommandContext& c) {
  if (auto checked = check_page_path(c.args.text("path")); !checked) return fail(checked.error());
  if (auto removed = own_remove_root(c.args.own(), c.args.text("path")); !removed) return fail(removed.error());
  return answer_null();
}

CommandResult cmd_own_scan(CommandContext& c) {
  start_own_scan(c.args.own());
  return answer_null();
}

CommandResult cmd_own_state(CommandContext& c) { return answer(own_state(c.args.own())); }

CommandResult cmd_lib_watch(CommandContext&) { return answer(Json(lib_watch_text())); }

}  // namespace velmo::ownlib
