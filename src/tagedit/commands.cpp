#include "tagedit/commands.hpp"

#include <thread>

#include "store/store.hpp"
#include "tagedit/picard_handoff.hpp"
#include "tagedit/picard_locate.hpp"
#include "tagedit/picard_search.hpp"
#include "tagedit/tag_info.hpp"

namespace velmo::tagedit {

main::CommandResult cmd_tag_read(main::CommandContext& c) {
  auto info = tag_read(c.args.text("path"), c.app.server_client());
  if (!info) return std::unexpected(info.error());
  return main::answer(tag_info_json(*info));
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
