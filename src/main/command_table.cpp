// The program's commands: name, arguments in the order they are taken, kind
// and body. Each body, with the unpacking of its arguments, lives in the
// `commands.cpp` of the subsystem that owns it.
#include "main/command_table.hpp"

#include "diag/commands.hpp"
#include "djlib/commands.hpp"
#include "lyrics/commands.hpp"
#include "main/commands.hpp"
#include "netlib/commands.hpp"
#include "ownlib/commands.hpp"
#include "shell/commands.hpp"
#include "store/commands.hpp"
#include "tagedit/commands.hpp"
#include "update/commands.hpp"

namespace velmo::main {

using command::ArgType;
using command::CommandSpec;
using command::Kind;

namespace {

using enum ArgType;
using enum Kind;

using namespace diag;
using namespace djlib;
using namespace lyrics;
using namespace netlib;
using namespace ownlib;
using namespace shell;
using namespace store;
using namespace tagedit;
using namespace update;

// A row's parameter names are the same strings its body passes to c.args, so set_mini's on, width
// and height have to be renamed in both places together. The kind decides where the body runs. An
// Immediate body runs inside the dispatch call and holds the window until it returns, and Task
// bodies may overlap each other. The three OrderedTask rows run one at a time in the order they
// were sent, so none overtakes an earlier one. A BlockingTask is refused when its pool is full:
// with the default 16 threads, a seventeenth call while sixteen are unanswered fails at once.
const std::vector<CommandSpec> kTable = {
    {"app_ready", {}, Immediate, cmd_app_ready},
    {"check_update", {}, BlockingTask, cmd_check_update},
    // On the window thread: closing and quitting never wait behind work.
    {"close_main", {}, Immediate, cmd_close_main},
    {"diag_log", {{"text", Text}}, Immediate, cmd_diag_log},
    {"diag_open", {}, Immediate, cmd_diag_open},
    {"diag_read", {}, Immediate, cmd_diag_read},
    {"dv_library", {}, Task, cmd_dv_library},
    {"exists", {{"paths", TextList}}, Task, cmd_exists},
    {"idle_seconds", {}, Immediate, cmd_idle_seconds},
    {"install_update", {}, BlockingTask, cmd_install_update},
    {"is_fullscreen", {}, Immediate, cmd_is_fullscreen},
    {"keep_awake", {{"on", Bool}}, Immediate, cmd_keep_awake},
    {"lib_watch", {}, Immediate, cmd_lib_watch},
    {"library", {{"own", OwnLibState}, {"source", Text}}, BlockingTask, cmd_library},
    {"list_skins", {{"st", StoreState}}, Immediate, cmd_list_skins},
    {"load_settings", {{"st", StoreState}}, Immediate, cmd_load_settings},
    {"lyrics_fetch", {{"path", Text}, {"artist", Text}, {"title", Text}, {"album", Text}, {"dur", Number}},
     BlockingTask, cmd_lyrics_fetch},
    {"lyrics_get", {{"path", Text}}, Immediate, cmd_lyrics_get},
    {"lyrics_popout", {}, Task, cmd_lyrics_popout},
    {"lyrics_save", {{"path", Text}, {"text", Text}}, Immediate, cmd_lyrics_save},
    {"lyrics_scan_start", {{"items", Value}}, Immediate, cmd_lyrics_scan_start},
    {"lyrics_scan_state", {}, Immediate, cmd_lyrics_scan_state},
    {"lyrics_scan_stop", {}, Immediate, cmd_lyrics_scan_stop},
    {"manual_open", {}, Task, cmd_manual_open},
    {"minimize", {}, Immediate, cmd_minimize},
    {"net_cache", {{"mb", Unsigned}}, Immediate, cmd_net_cache},
    {"net_find", {}, BlockingTask, cmd_net_find},
    {"net_join", {{"ip", Text}, {"port", Port}, {"name", Text}}, BlockingTask, cmd_net_join},
    {"net_local", {}, Immediate, cmd_net_local},
    {"net_rev", {}, BlockingTask, cmd_net_rev},
    {"net_server", {}, Immediate, cmd_net_server},
    {"net_state", {}, Immediate, cmd_net_state},
    {"open_skins_folder", {{"st", StoreState}}, Immediate, cmd_open_skins_folder},
    {"open_url", {{"url", Text}}, Immediate, cmd_open_url},
    {"own_add_root", {{"own", OwnLibState}}, Immediate, cmd_own_add_root},
    {"own_remove_root", {{"own", OwnLibState}, {"path", Text}}, Immediate, cmd_own_remove_root},
    {"own_roots", {{"own", OwnLibState}}, Immediate, cmd_own_roots},
    {"own_scan", {{"own", OwnLibState}}, Immediate, cmd_own_scan},
    {"own_state", {{"own", OwnLibState}}, Immediate, cmd_own_state},
    {"pick_files", {}, Immediate, cmd_pick_files},
    {"pick_folder", {}, Immediate, cmd_pick_folder},
    {"pick_image", {}, Immediate, cmd_pick_image},
    // Tasks: the search reads folders, the locate waits for its dialog and
    // the hand-off pauses after every start of Picard; none holds the window.
    {"picard_found", {}, Task, cmd_picard_found},
    {"picard_locate", {}, Task, cmd_picard_locate},
    {"picard_open", {{"st", StoreState}, {"paths", TextList}}, Task, cmd_picard_open},
    {"pl_list", {}, Immediate, cmd_pl_list},
    {"pl_load", {{"name", Text}}, Immediate, cmd_pl_load},
    {"pl_save", {{"name", Text}, {"data", Text}}, Immediate, cmd_pl_save},
    {"plays", {{"st", StoreState}}, BlockingTask, cmd_plays},
    {"quit", {}, Immediate, cmd_quit},
    {"record_play", {{"st", StoreState}, {"path", Text}}, Immediate, cmd_record_play},
    {"recycle_files", {{"st", StoreState}, {"paths", TextList}}, Immediate, cmd_recycle_files},
    {"reveal", {{"path", Text}}, Immediate, cmd_reveal},
    {"save_html_playlist", {{"html", Text}}, Task, cmd_save_html_playlist},
    {"save_settings", {{"st", StoreState}, {"data", Text}}, OrderedTask, cmd_save_settings},
    {"set_fullscreen", {{"on", Bool}}, Immediate, cmd_set_fullscreen},
    {"set_mini", {{"on", Bool}, {"width", Number}, {"height", Number}}, Immediate, cmd_set_mini},
    {"set_on_top", {{"on", Bool}}, Immediate, cmd_set_on_top},
    {"settings_kept_aside", {{"st", StoreState}}, Immediate, cmd_settings_kept_aside},
    {"settings_text_add", {{"st", StoreState}, {"text", Text}}, OrderedTask, cmd_settings_text_add},
    {"settings_text_keep", {{"st", StoreState}, {"from", Unsigned}, {"to", Unsigned}, {"of", Unsigned}}, OrderedTask,
     cmd_settings_text_keep},
    {"shell_status", {}, Immediate, cmd_shell_status},
    {"splash_set", {{"text", Text}}, Immediate, cmd_splash_set},
    {"splash_text", {}, Immediate, cmd_splash_text},
    {"start_drag", {}, Immediate, cmd_start_drag},
    // A task: reading a song decodes its whole cover, and the tag editor asks
    // for up to 200 songs at once.
    {"tag_read", {{"path", Text}}, Task, cmd_tag_read},
    // A task: two hundred songs given a new cover are a long write.
    {"tag_save", {{"st", StoreState}, {"paths", TextList}, {"change", Value}}, Task, cmd_tag_save},
    {"take_enqueued", {}, Immediate, cmd_take_enqueued},
    {"text_zoom", {{"k", Number}}, Immediate, cmd_text_zoom},
    {"visuals_host", {{"channel", Text}, {"on", Bool}}, Immediate, cmd_visuals_host},
    {"toggle_max", {}, Immediate, cmd_toggle_max},
};

}  // namespace

// The span points into kTable. The dispatcher keeps it, and a queued call holds a pointer to its
// own row, so the vector must not change or move while the dispatcher lives. kTable is filled
// during static initialisation, which means a static initialiser in another source file could ask
// for it too early and find no rows. The dispatcher's lookup walks from the front and stops at the
// first equal name: a second row with the same name would never run, and apart from that the order
// of the rows changes nothing.
std::span<const CommandSpec> command_table() { return kTable; }

// The dispatcher's page_gone posts this to the strand that carries the OrderedTask rows. If a page
// sends save_settings and settings_text_add and is then loaded again, both bodies end first, and
// an ordered call from the new page waits until this returns. A direct call from another thread
// would lose that order. Plain Task and BlockingTask bodies are outside it, so one begun by the
// old page may still be running. The store:: prefix is needed: the bare name would find this very
// function, which would then call itself without end.
void forget_page(command::AppServices& app, std::string_view window) { store::forget_page(app, window); }

}  // namespace velmo::main
