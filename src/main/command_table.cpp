// The program's commands: name, arguments in the order they are taken, kind
// and body. Bodies live in the subsystem that owns them; the small adapters
// here only unpack the taken arguments.
#include <fmt/format.h>

#include "diag/diag_log.hpp"
#include "diag/log_commands.hpp"
#include "main/commands_ownlib.hpp"
#include "main/commands_store.hpp"
#include "main/commands_window.hpp"
#include "main/dispatcher.hpp"
#include "shell/cmdline_files.hpp"

namespace velmo::main {

namespace {

using enum ArgType;
using enum Kind;

// Commands whose bodies are not built yet answer with this sentence. Every
// row that still uses it is in the list of commands the player cannot do yet.
CommandResult not_yet(CommandContext& c) { return fail(fmt::format("{} is not available yet", c.name)); }

CommandResult diag_log(CommandContext& c) {
  diag::log_line_async(c.args.text("text"));
  return answer_null();
}

CommandResult diag_open(CommandContext& c) {
  auto dir = diag::diag_open(c.app.opener);
  if (!dir) return fail(dir.error());
  return answer(*dir);
}

CommandResult diag_read(CommandContext&) { return answer(diag::diag_read()); }

CommandResult take_enqueued(CommandContext&) { return answer(shell::take_enqueued()); }

const std::vector<CommandSpec> kTable = {
    {"app_ready", {}, Immediate, cmd_app_ready},
    {"check_update", {}, Task, not_yet},
    {"close_main", {}, Task, cmd_close_main},
    {"diag_log", {{"text", Text}}, Immediate, diag_log},
    {"diag_open", {}, Immediate, diag_open},
    {"diag_read", {}, Immediate, diag_read},
    {"dv_library", {}, Task, not_yet},
    {"exists", {{"paths", TextList}}, Task, cmd_exists},
    {"idle_seconds", {}, Immediate, not_yet},
    {"install_update", {}, Task, not_yet},
    {"is_fullscreen", {}, Immediate, cmd_is_fullscreen},
    {"keep_awake", {{"on", Bool}}, Immediate, not_yet},
    {"lib_watch", {}, Immediate, not_yet},
    {"library", {{"own", OwnLibState}, {"source", Text}}, Task, not_yet},
    {"list_skins", {{"st", StoreState}}, Immediate, cmd_list_skins},
    {"load_settings", {{"st", StoreState}}, Immediate, cmd_load_settings},
    {"lyrics_fetch", {{"path", Text}, {"artist", Text}, {"title", Text}, {"album", Text}, {"dur", Number}},
     BlockingTask, not_yet},
    {"lyrics_get", {{"path", Text}}, Immediate, not_yet},
    {"lyrics_popout", {}, Task, cmd_lyrics_popout},
    {"lyrics_save", {{"path", Text}, {"text", Text}}, Immediate, not_yet},
    {"lyrics_scan_start", {{"items", ScanItems}}, Immediate, not_yet},
    {"lyrics_scan_state", {}, Immediate, not_yet},
    {"lyrics_scan_stop", {}, Immediate, not_yet},
    {"manual_open", {}, Task, cmd_manual_open},
    {"minimize", {}, Immediate, cmd_minimize},
    {"net_cache", {{"mb", Unsigned}}, Immediate, not_yet},
    {"net_find", {}, BlockingTask, not_yet},
    {"net_join", {{"ip", Text}, {"port", Port}, {"name", Text}}, BlockingTask, not_yet},
    {"net_local", {}, Immediate, not_yet},
    {"net_rev", {}, BlockingTask, not_yet},
    {"net_server", {}, Immediate, not_yet},
    {"net_state", {}, Immediate, not_yet},
    {"open_skins_folder", {{"st", StoreState}}, Immediate, cmd_open_skins_folder},
    {"open_url", {{"url", Text}}, Immediate, cmd_open_url},
    {"own_add_root", {{"own", OwnLibState}}, Immediate, cmd_own_add_root},
    {"own_remove_root", {{"own", OwnLibState}, {"path", Text}}, Immediate, cmd_own_remove_root},
    {"own_roots", {{"own", OwnLibState}}, Immediate, cmd_own_roots},
    {"own_scan", {{"own", OwnLibState}}, Immediate, cmd_own_scan},
    {"own_state", {{"own", OwnLibState}}, Immediate, cmd_own_state},
    {"pick_files", {}, Immediate, cmd_pick_files},
    {"pick_folder", {}, Immediate, cmd_pick_folder},
    {"pick_image", {}, Immediate, not_yet},
    {"picard_found", {}, Immediate, not_yet},
    {"picard_locate", {}, Immediate, not_yet},
    {"picard_open", {{"st", StoreState}, {"paths", TextList}}, Immediate, not_yet},
    {"pl_list", {}, Immediate, cmd_pl_list},
    {"pl_load", {{"name", Text}}, Immediate, cmd_pl_load},
    {"pl_save", {{"name", Text}, {"data", Text}}, Immediate, cmd_pl_save},
    {"plays", {{"st", StoreState}}, Task, cmd_plays},
    {"quit", {}, Task, cmd_quit},
    {"record_play", {{"st", StoreState}, {"path", Text}}, Immediate, cmd_record_play},
    {"recycle_files", {{"st", StoreState}, {"paths", TextList}}, Immediate, not_yet},
    {"reveal", {{"path", Text}}, Immediate, not_yet},
    {"save_settings", {{"st", StoreState}, {"data", Text}}, Immediate, cmd_save_settings},
    {"set_fullscreen", {{"on", Bool}}, Immediate, cmd_set_fullscreen},
    {"set_mini", {{"on", Bool}, {"width", Number}, {"height", Number}}, Immediate, cmd_set_mini},
    {"set_on_top", {{"on", Bool}}, Immediate, cmd_set_on_top},
    {"shell_status", {}, Immediate, not_yet},
    {"splash_set", {{"text", Text}}, Immediate, cmd_splash_set},
    {"splash_text", {}, Immediate, cmd_splash_text},
    {"start_drag", {}, Immediate, cmd_start_drag},
    {"tag_read", {{"path", Text}}, Immediate, not_yet},
    {"tag_save", {{"st", StoreState}, {"paths", TextList}, {"change", TagChange}}, Immediate, not_yet},
    {"take_enqueued", {}, Immediate, take_enqueued},
    {"text_zoom", {{"k", Number}}, Immediate, cmd_text_zoom},
    {"toggle_max", {}, Immediate, cmd_toggle_max},
};

}  // namespace

std::span<const CommandSpec> command_table() { return kTable; }

bool is_available(const CommandSpec& spec) { return spec.handler != not_yet; }

}  // namespace velmo::main
