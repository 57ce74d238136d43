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
#include "tagedit/tag_info.hpp"
#include "tagedit/write_tags.hpp"
#include "util/page_path.hpp"
#include "util/utf8.hpp"

namespace velmo::tagedit {

main::CommandResult cmd_tag_read(main::CommandContext& c) {
  auto info = tag_read(c.args.text("path"), c.app.server_client());
  if (!info) return std::unexpected(info.error());
  return main::answer(tag_info_json(*info));
}

// Songs that live only on the joined music server are refused as a whole;
// every song written is recorded for the DJ program before the answer.
main::CommandResult cmd_tag_save(main::CommandContext& c) {
  const auto paths = c.args.text_list("paths");
  if (auto guard = netlib::server_song_guard(c.app.server_client(), paths); !guard)
    return std::unexpected(guard.error());
  if (auto checked = check_page_paths(paths); !checked) return std::unexpected(checked.error());
  const WriteOutcome outcome = [&] {
    const SaveJournal journal(c.args.store().data_dir(), paths);
    return write_tags(paths, c.args.tag_change());
  }();
  djlib::append_dv_sync(c.args.store().data_dir(), "U", outcome.written);
  if (outcome.written.empty() && !outcome.errors.empty()) return fail(fmt::format("{}", fmt::join(outcome.errors, "; ")));
  // Keys in alphabetical order: "errors", then "written".
  return main::answer(Json{{"errors", outcome.errors}, {"written", outcome.written.size()}});
}

main::CommandResult cmd_pick_image(main::CommandContext& c) {
  if (!c.app.dialogs) return main::answer_null();
  const auto chosen =
      c.app.dialogs->choose_file(desktop::kChoosePictureTitle, {{"Pictures", {"jpg", "jpeg", "png", "gif", "webp", "bmp"}}});
  if (!chosen) return main::answer_null();
  return main::answer(to_valid_utf8(chosen->string()));
}

// The Picard commands read the process's environment at each call, so a
// Picard installed or remembered since the last call is found.
main::CommandResult cmd_picard_found(main::CommandContext&) {
  return main::answer(find_picard(process_picard_env()).has_value());
}

main::CommandResult cmd_picard_locate(main::CommandContext& c) {
  if (!c.app.dialogs) return main::answer("");
  auto picked = picard_locate(*c.app.dialogs, process_picard_env());
  if (!picked) return std::unexpected(picked.error());
  return main::answer(*picked);
}

main::CommandResult cmd_picard_open(main::CommandContext& c) {
  if (!c.app.children) return fail("starting other programs is not available");
  const PicardHandoff handoff{c.args.store().data_dir(), c.app.server_client(), *c.app.children,
                              [](std::chrono::milliseconds pause) { std::this_thread::sleep_for(pause); }};
  auto sent = picard_open(handoff, process_picard_env(), c.args.text_list("paths"));
  if (!sent) return std::unexpected(sent.error());
  return main::answer(*sent);
}

}  // namespace velmo::tagedit
