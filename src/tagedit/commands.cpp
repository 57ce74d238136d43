/*
 * Connects the tag, picture and Picard commands to the code that does the work: each handler takes
 * its arguments and services from the context, calls on, and turns the result into an answer or an
 * error. Saving checks the whole request before it writes any song. Services that may be absent,
 * such as dialogs and child processes, are tested before they are used.
 */
#include "tagedit/commands.hpp"

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <thread>

#include "desktop/dialogs.hpp"
#include "djlib/change_file.hpp"
#include "netlib/server_client.hpp"
#include "store/store.hpp"
#include "tagedit/picard_handoff.hpp"
#include "tagedit/picard_locate.hpp"
#include "tagedit/picard_search.hpp"
#include "tagedit/save_journal.hpp"
#include "tagedit/tag_change_args.hpp"
#include "tagedit/tag_info.hpp"
#include "tagedit/write_tags.hpp"
#include "util/page_path.hpp"
#include "util/utf8.hpp"

namespace velmo::tagedit {

command::CommandResult cmd_tag_read(command::CommandContext& c) {
  auto info = tag_read(c.args.text("path"), netlib::client_or_never_joined(c.app.server));
  if (!info) return std::unexpected(info.error());
  return command::answer(tag_info_json(*info));
}

// Songs that live only on the joined music server are refused as a whole;
// every song written is recorded for the DJ program before the answer.
command::CommandResult cmd_tag_save(command::CommandContext& c) {
  const auto change = take_tag_change(c.args.json("change"));
  if (!change) return command::reject_argument(c, "change", change.error());
  const auto paths = c.args.text_list("paths");
  if (auto guard = netlib::server_song_guard(netlib::client_or_never_joined(c.app.server), paths); !guard)
    return std::unexpected(guard.error());
  if (auto checked = check_page_paths(paths); !checked) return std::unexpected(checked.error());
  // The journal lives only inside this lambda, so it exists before the first write and is
  // destroyed once the outcome is ready, before the written songs are recorded for the DJ program.
  const WriteOutcome outcome = [&] {
    const SaveJournal journal(c.args.store().data_dir(), paths);
    return write_tags(paths, *change);
  }();
  djlib::append_dv_sync(c.args.store().data_dir(), "U", outcome.written);
  // The command fails only when no song was written and there are errors. A partial success still
  // answers: two songs written and one error give a "written" of 2 beside a list of one message.
  if (outcome.written.empty() && !outcome.errors.empty()) return fail(fmt::format("{}", fmt::join(outcome.errors, "; ")));
  // Keys in alphabetical order: "errors", then "written".
  return command::answer(Json{{"errors", outcome.errors}, {"written", outcome.written.size()}});
}

command::CommandResult cmd_pick_image(command::CommandContext& c) {
  // Having no dialogs gives the same null answer as a dialog closed without a choice, so the page
  // handles both alike.
  if (!c.app.dialogs) return command::answer_null();
  const auto chosen =
      c.app.dialogs->choose_file(desktop::kChoosePictureTitle, {{"Pictures", {"jpg", "jpeg", "png", "gif", "webp", "bmp"}}});
  if (!chosen) return command::answer_null();
  // A file name on Linux may hold any bytes, while JSON text has to be valid UTF-8.
  return command::answer(to_valid_utf8(chosen->string()));
}

// The Picard commands read the process's environment at each call, so a
// Picard installed or remembered since the last call is found.
command::CommandResult cmd_picard_found(command::CommandContext& c) {
  return command::answer(find_picard(process_picard_env(), c.app.desktop_entries).has_value());
}

command::CommandResult cmd_picard_locate(command::CommandContext& c) {
  if (!c.app.dialogs) return command::answer("");
  auto picked = picard_locate(*c.app.dialogs, process_picard_env());
  if (!picked) return std::unexpected(picked.error());
  return command::answer(*picked);
}

command::CommandResult cmd_picard_open(command::CommandContext& c) {
  // The handoff below dereferences children, so this check has to come first.
  if (!c.app.children) return fail("starting other programs is not available");
  const PicardHandoff handoff{c.args.store().data_dir(), netlib::client_or_never_joined(c.app.server), *c.app.children,
                              c.app.desktop_entries, [](std::chrono::milliseconds pause) { std::this_thread::sleep_for(pause); }};
  auto sent = picard_open(handoff, process_picard_env(), c.args.text_list("paths"));
  if (!sent) return std::unexpected(sent.error());
  return command::answer(*sent);
}

}  // namespace velmo::tagedit
