// The program's commands: name, arguments in the order they are taken, kind
// and body. Bodies live in the subsystem that owns them; the small adapters
// here only unpack the taken arguments.
#include <fmt/format.h>

#include "diag/diag_log.hpp"
#include "main/dispatcher.hpp"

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

const std::vector<CommandSpec> kTable = {
    {"app_ready", {}, Immediate, not_yet},
    {"check_update", {}, Task, not_yet},
    {"close_main", {}, Task, not_yet},
    {"diag_log", {{"text", Text}}, Immediate, diag_log},
    {"diag_open", {}, Immediate, not_yet},
    {"diag_read", {}, Immediate, not_yet},
    {"dv_library", {}, Task, not_yet},
    {"exists", {{"paths", TextList}}, Task, not_yet},
    {"idle_seconds", {}, Immediate, not_yet},
    {"install_update", {}, Task, not_yet},
    {"is_fullscreen", {}, Immediate, not_yet},
    {"keep_awake", {{"on", Bool}}, Immediate, not_yet},
    {"lib_watch", {}, Immediate, not_yet},
    {"library", {{"own", OwnLibState}, {"source", Text}}, Task, not_yet},
    {"list_skins", {{"st", StoreState}}, Immediate, not_yet},
    {"load_settings", {{"st", StoreState}}, Immediate, not_yet},
    {"lyrics_fetch", {{"path", Text}, {"artist", Text}, {"title", Text}, {"album", Text}, {"dur", Number}},
     BlockingTask, not_yet},
    {"lyrics_get", {{"path", Text}}, Immediate, not_yet},
    {"lyrics_popout", {}, Task, not_yet},
    {"lyrics_save", {{"path", Text}, {"text", Text}}, Immediate, not_yet},
    {"lyrics_scan_start", {{"items", ScanItems}}, Immediate, not_yet},
    {"lyrics_scan_state", {}, Immediate, not_yet},
    {"lyrics_scan_stop", {}, Immediate, not_yet},
    {"manual_open", {}, Task, not_yet},
    {"minimize", {}, Immediate, not_yet},
    {"net_cache", {{"mb", Unsigned}}, Immediate, not_yet},
    {"net_find", {}, BlockingTask, not_yet},
    {"net_join", {{"ip", Text}, {"port", Port}, {"name", Text}}, BlockingTask, not_yet},
    {"net_local", {}, Immediate, not_yet},
    {"net_rev", {}, BlockingTask, not_yet},
    {"net_server", {}, Immediate, not_yet},
    {"net_state", {}, Immediate, not_yet},
    {"open_skins_folder", {{"st", StoreState}}, Immediate, not_yet},
    {"open_url", {{"url", Text}}, Immediate, not_yet},
    {"own_add_root", {{"own", OwnLibState}}, Immediate, not_yet},
    {"own_remove_root", {{"own", OwnLibState}, {"path", Text}}, Immediate, not_yet},
    {"own_roots", {{"own", OwnLibState}}, Immediate, not_yet},
    {"own_scan", {{"own", OwnLibState}}, Immediate, not_yet},
    {"own_state", {{"own", OwnLibState}}, Immediate, not_yet},
    {"pick_files", {}, Immediate, not_yet},
    {"pick_folder", {}, Immediate, not_yet},
    {"pick_image", {}, Immediate, not_yet},
    {"picard_found", {}, Immediate, not_yet},
    {"picard_locate", {}, Immediate, not_yet},
    {"picard_open", {{"st", StoreState}, {"paths", TextList}}, Immediate, not_yet},
    {"pl_list", {}, Immediate, not_yet},
    {"pl_load", {{"name", Text}}, Immediate, not_yet},
    {"pl_save", {{"name", Text}, {"data", Text}}, Immediate, not_yet},
    {"plays", {{"st", StoreState}}, Task, not_yet},
    {"quit", {}, Task, not_yet},
    {"record_play", {{"st", StoreState}, {"path", Text}}, Immediate, not_yet},
    {"recycle_files", {{"st", StoreState}, {"paths", TextList}}, Immediate, not_yet},
    {"reveal", {{"path", Text}}, Immediate, not_yet},
    {"save_settings", {{"st", StoreState}, {"data", Text}}, Immediate, not_yet},
    {"set_fullscreen", {{"on", Bool}}, Immediate, not_yet},
    {"set_mini", {{"on", Bool}, {"width", Number}, {"height", Number}}, Immediate, not_yet},
    {"set_on_top", {{"on", Bool}}, Immediate, not_yet},
    {"shell_status", {}, Immediate, not_yet},
    {"splash_set", {{"text", Text}}, Immediate, not_yet},
    {"splash_text", {}, Immediate, not_yet},
    {"start_drag", {}, Immediate, not_yet},
    {"tag_read", {{"path", Text}}, Immediate, not_yet},
    {"tag_save", {{"st", StoreState}, {"paths", TextList}, {"change", TagChange}}, Immediate, not_yet},
    {"take_enqueued", {}, Immediate, not_yet},
    {"text_zoom", {{"k", Number}}, Immediate, not_yet},
    {"toggle_max", {}, Immediate, not_yet},
};

}  // namespace

std::span<const CommandSpec> command_table() { return kTable; }

bool is_available(const CommandSpec& spec) { return spec.handler != not_yet; }

}  // namespace velmo::main
