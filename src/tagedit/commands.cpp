#include "tagedit/commands.hpp"

#include "tagedit/tag_info.hpp"

namespace velmo::tagedit {

main::CommandResult cmd_tag_read(main::CommandContext& c) {
  auto info = tag_read(c.args.text("path"), c.app.server_client());
  if (!info) return std::unexpected(info.error());
  return main::answer(tag_info_json(*info));
}

}  // namespace velmo::tagedit
