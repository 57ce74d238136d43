/*
 * Carries out the page's window, splash, pop-out, address and picker commands. A body reads its
 * arguments from the context and acts through the windows, opener or dialogs pointer in c.app. Any
 * of these may be null, and the body then answers with null, false, empty text or an empty array
 * instead of a failure. The functions for opening and picking take their interfaces as parameters,
 * so they can be called without a CommandContext.
 */
#include "main/commands.hpp"

#include "ownlib/collect.hpp"
#include "shell/cmdline_files.hpp"
#include "util/file_types.hpp"
#include "util/utf8.hpp"
#include "main/window_commands.hpp"

namespace velmo::main {

using command::answer;
using command::answer_null;
using command::CommandContext;
using command::CommandResult;

namespace {

// Runs `body` with the window logic; without windows there is nothing to act
// on, which answers like a window that does not exist.
template <class Body>
CommandResult with_windows(CommandContext& c, Body body) {
  // Whatever the body returns is dropped, so a window call that can fail needs its own path, as in
  // pop_out and cmd_visuals_host.
  if (c.app.windows) body(*c.app.windows);
  return answer_null();
}

// A pop-out window's command: null, or the failure to create or show it.
CommandResult pop_out(CommandContext& c, Status (WindowCommands::*open)()) {
  if (!c.app.windows) return answer_null();
  if (auto opened = (c.app.windows->*open)(); !opened) return fail(opened.error());
  return answer_null();
}

Json text_array(const std::vector<std::string>& texts) {
  // Made an array explicitly: a default Json that gets no push_back would go out as null, and an
  // empty list has to stay [].
  Json out = Json::array();
  for (const auto& t : texts) out.push_back(t);
  return out;
}

}  // namespace

const desktop::FileFilter& audio_filter() {
  // Built at the first call and kept, so the returned reference stays valid for later callers.
  static const desktop::FileFilter filter{"Audio", {kAudioExtensions.begin(), kAudioExtensions.end()}};
  return filter;
}

bool open_url(desktop::Opener& opener, std::string_view url) {
  // The comparison is case-sensitive, and it keeps http, file and other schemes from reaching the
  // desktop's opener.
  if (!url.starts_with("https://")) return false;
  (void)opener.open_uri(url);
  return true;
}

std::vector<std::string> pick_files(desktop::Dialogs& dialogs) {
  std::vector<std::string> paths;
  // A file name can hold bytes that are not UTF-8, which JSON text cannot carry, so each path is
  // converted before it enters the answer.
  for (const auto& file : dialogs.choose_files(desktop::kAddSongsTitle, {audio_filter()})) paths.push_back(to_valid_utf8(file.string()));
  return paths;
}

Json pick_folder(desktop::Dialogs& dialogs, desktop::WindowHost& host, std::size_t limit) {
  const auto folder = dialogs.choose_folder(desktop::kAddFolderTitle);
  if (!folder) return Json::array();
  std::vector<std::string> files;
  bool cut = false;
  // The walk opens the folder by its bytes; the answer's JSON text replaces
  // what is not valid UTF-8.
  const std::string root = folder->string();
  // The walk writes to files and cut by reference and both are read right after, so run_off_main
  // must not return before the walk has ended.
  host.run_off_main([&] { cut = ownlib::collect_audio_files(root, files, limit); });
  Json answer = text_array(files);
  // The double braces make an object with one key; single braces would append a two-element array.
  // When a limit of 2 cut the walk, the last element is {"cut_at": 2}.
  if (cut) answer.push_back({{"cut_at", limit}});
  return answer;
}


CommandResult cmd_app_ready(CommandContext& c) {
  return with_windows(c, [](WindowCommands& w) { w.app_ready(); });
}

CommandResult cmd_close_main(CommandContext& c) {
  return with_windows(c, [](WindowCommands& w) { w.close_main(); });
}

CommandResult cmd_quit(CommandContext& c) {
  return with_windows(c, [](WindowCommands& w) { w.quit(); });
}

CommandResult cmd_minimize(CommandContext& c) {
  return with_windows(c, [](WindowCommands& w) { w.minimize(); });
}

CommandResult cmd_toggle_max(CommandContext& c) {
  return with_windows(c, [](WindowCommands& w) { w.toggle_max(); });
}

CommandResult cmd_is_fullscreen(CommandContext& c) {
  return answer(Json(c.app.windows && c.app.windows->is_fullscreen()));
}

CommandResult cmd_set_fullscreen(CommandContext& c) {
  const bool on = c.args.boolean("on");
  return with_windows(c, [on](WindowCommands& w) { w.set_fullscreen(on); });
}

CommandResult cmd_set_on_top(CommandContext& c) {
  const bool on = c.args.boolean("on");
  return with_windows(c, [on](WindowCommands& w) { w.set_on_top(on); });
}

CommandResult cmd_start_drag(CommandContext& c) {
  return with_windows(c, [](WindowCommands& w) { w.start_drag(); });
}

CommandResult cmd_text_zoom(CommandContext& c) {
  const double k = c.args.number("k");
  // c.window is the label of the calling window, so the zoom is asked for the page that sent the
  // command.
  return with_windows(c, [&c, k](WindowCommands& w) { w.text_zoom(c.window, k); });
}

CommandResult cmd_visuals_host(CommandContext& c) {
  if (!c.app.windows) return answer_null();
  if (auto done = c.app.windows->visuals_host(c.window, c.args.text("channel"), c.args.boolean("on")); !done)
    return fail(done.error());
  return answer_null();
}

CommandResult cmd_set_mini(CommandContext& c) {
  const bool on = c.args.boolean("on");
  const double width = c.args.number("width");
  const double height = c.args.number("height");
  return with_windows(c, [=](WindowCommands& w) { w.set_mini(on, width, height); });
}

CommandResult cmd_splash_set(CommandContext& c) {
  return with_windows(c, [&c](WindowCommands& w) { w.splash_set(c.args.text("text")); });
}

CommandResult cmd_splash_text(CommandContext& c) {
  return answer(Json(c.app.windows ? c.app.windows->splash_text() : std::string()));
}

CommandResult cmd_lyrics_popout(CommandContext& c) {
  return pop_out(c, &WindowCommands::lyrics_popout);
}

CommandResult cmd_manual_open(CommandContext& c) {
  return pop_out(c, &WindowCommands::manual_open);
}

CommandResult cmd_open_url(CommandContext& c) {
  if (c.app.opener) open_url(*c.app.opener, c.args.text("url"));
  return answer_null();
}

CommandResult cmd_pick_files(CommandContext& c) {
  if (!c.app.dialogs) return answer(Json::array());
  return answer(text_array(pick_files(*c.app.dialogs)));
}

CommandResult cmd_pick_folder(CommandContext& c) {
  // Both are checked before the dialog opens, so the user is not asked for a folder that no window
  // host could have walked.
  if (!c.app.dialogs || !c.app.windows) return answer(Json::array());
  return answer(pick_folder(*c.app.dialogs, c.app.windows->host(), shell::collect_limit()));
}

}  // namespace velmo::main
