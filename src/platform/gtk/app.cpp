#include "platform/gtk/app.hpp"

#include <fmt/format.h>
#include <gtk/gtk.h>
#include <pthread.h>
#include <unistd.h>
#include <webkit2/webkit2.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "diag/diag_log.hpp"
#include "diag/watchdog.hpp"
#include "main/app_config.hpp"
#include "main/command_table.hpp"
#include "main/dispatcher.hpp"
#include "update/self_install.hpp"
#include "main/setup.hpp"
#include "main/web_drawing.hpp"
#include "main/window_commands.hpp"
#include "media/asset_route.hpp"
#include "platform/gtk/app_icons.hpp"
#include "platform/gtk/bridge.hpp"
#include "platform/gtk/desktop_opener.hpp"
#include "platform/gtk/desktop_services.hpp"
#include "platform/gtk/file_dialogs.hpp"
#include "platform/gtk/gl_renderer.hpp"
#include "platform/gtk/keep_awake.hpp"
#include "platform/gtk/key_file_entries.hpp"
#include "platform/gtk/main_thread.hpp"
#include "platform/gtk/media_controls.hpp"
#include "platform/gtk/page_renderer_env.hpp"
#include "platform/gtk/page_scheme.hpp"
#include "platform/gtk/tray.hpp"
#include "platform/gtk/windows.hpp"
#include "media/media_server.hpp"
#include "pages/maker_site.hpp"
#include "pages/page_assets.hpp"
#include "desktop/child_processes.hpp"
#include "shell/cmdline_files.hpp"
#include "shell/registration.hpp"
#include "util/data_dir.hpp"

namespace velmo::platform {

namespace {

// Everything the running program holds, for the life of the process.
struct Program {
  main::WebDrawingChoice drawing;
  std::unique_ptr<pages::PageAssets> assets;
  WebKitWebContext* web = nullptr;
  std::unique_ptr<gtk::Windows> windows;
  gtk::DesktopOpener opener;
  std::unique_ptr<gtk::FileDialogs> dialogs;
  std::unique_ptr<gtk::GtkKeepAwake> keep_awake;
  std::unique_ptr<gtk::MediaControls> media_controls;  // keep-awake as the desktop's media controls see it
  gtk::GioTrash trash;
  gtk::BusFileManager file_manager;
  gtk::DesktopIdleTime idle;
  desktop::SpawnedProcesses children;
  gtk::KeyFileEntries desktop_entries;
  main::MiniRestore mini;
  std::unique_ptr<main::WindowEvents> window_events;
  std::unique_ptr<main::WindowCommands> window_commands;
  command::AppServices services;
  main::ManagedStates states;  // the Store and OwnLib that commands are handed
  std::unique_ptr<main::Dispatcher> dispatcher;
  std::unique_ptr<gtk::Bridge> bridge;
  std::unique_ptr<media::MediaServer> media;  // songs, covers and skins for the pages
  std::vector<std::string> args;  // this start's command line, program path first
  std::unique_ptr<update::SelfInstall> self_install;  // the running program, which an update replaces
};

constexpr unsigned kHeartbeatMs = 500;

class GtkSetupHost : public main::SetupHost {
 public:
  explicit GtkSetupHost(Program& p) : p_(p) {}
  // The heartbeat is a timeout of the main loop itself: while the loop is
  // blocked it does not run, and the watchdog sees the heartbeat age.
  void start_watchdog() override {
    g_timeout_add(kHeartbeatMs, [](gpointer) -> gboolean {
      diag::watchdog_heartbeat();
      return G_SOURCE_CONTINUE;
    }, nullptr);
    diag::start_ui_watchdog();
  }
  Status build_tray() override { return gtk::build_tray(*p_.window_events); }
  // The media controls answer on the program's own bus connection; their
  // buttons reach the pages as the tray's do.
  void install_thumb_buttons() override {
    GDBusConnection* bus = g_application_get_dbus_connection(g_application_get_default());
    p_.media_controls->install(bus, [events = p_.window_events.get()](std::string_view payload) {
      events->emit_tray_event(payload);
    });
  }
  void start_splash_fallback() override { p_.window_events->arm_splash_fallback(); }
  void set_window_icons() override { gtk::set_app_icons(*p_.assets, *p_.windows); }
  void start_registration(const std::filesystem::path& data_dir) override {
    std::thread([data_dir] {
      desktop::SpawnedProcesses children;
      shell::run_registration(data_dir, children);
    }).detach();
  }
  // Without a media server there is nothing to serve the routes through.
  void add_media_route(std::string name, media::MediaRoute route) override {
    if (p_.media) p_.media->add_route(std::move(name), std::move(route));
  }

 private:
  Program& p_;
};

// The asset table is prepared on a thread of its own with an 8 MiB stack,
// which start-up waits for.
std::unique_ptr<pages::PageAssets> build_assets_on_context_thread() {
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  pthread_attr_setstacksize(&attr, 8u << 20);
  std::unique_ptr<pages::PageAssets> out;
  pthread_t thread;
  int rc = pthread_create(
      &thread, &attr,
      [](void* data) -> void* {
        *static_cast<std::unique_ptr<pages::PageAssets>*>(data) =
            std::make_unique<pages::PageAssets>(pages::embedded_assets());
        return nullptr;
      },
      &out);
  pthread_attr_destroy(&attr);
  if (rc != 0) {
    std::fprintf(stderr, "unable to create thread with 8MiB stack: %s\n", std::strerror(rc));
    std::exit(1);
  }
  pthread_join(thread, nullptr);
  return out;
}

WebKitWebContext* make_web_context(const pages::PageAssets& assets) {
  // Local storage lives under the data folder so the pages keep it across runs.
  const auto data = app_data_dir_or_cwd();
  const std::string site_data = (data / "webdata").string();
  const std::string cache = (data / "webcache").string();
  g_autoptr(WebKitWebsiteDataManager) manager = webkit_website_data_manager_new(
      "base-data-directory", site_data.c_str(), "base-cache-directory", cache.c_str(), nullptr);
  WebKitWebContext* context = webkit_web_context_new_with_website_data_manager(manager);
  // A memory cache lets a page's module preloads be used instead of fetched
  // again once the module asks for them (the page would wait for the second
  // fetch); the media server's answers stay out of the disk cache (no-store).
  webkit_web_context_set_cache_model(context, WEBKIT_CACHE_MODEL_DOCUMENT_BROWSER);
  gtk::register_page_scheme(context, assets);
  return context;
}

// The pages' media elements cannot play from the page scheme: songs and
// pictures come from the loopback media server, whose base address every page
// gets before its own scripts run. Without it the program runs on, mute.
Status start_media_server(Program& p) {
  auto server = media::MediaServer::start({.allowed_origin = std::string(main::kPageOrigin)});
  if (!server) return std::unexpected(server.error());
  p.media = std::move(*server);
  p.media->add_route(std::string(media::kAssetRoute), media::serve_asset);
  p.bridge->add_user_script(media::media_base_script(p.media->base()));
  return {};
}

// Program tests drive the real pages through a script of their own, named by
// VELMO_TEST_USER_SCRIPT and run in every page after the bridge's shim.
void add_test_user_script(gtk::Bridge& bridge) {
  const char* file = g_getenv("VELMO_TEST_USER_SCRIPT");
  g_autofree gchar* source = nullptr;
  if (file && g_file_get_contents(file, &source, nullptr, nullptr)) bridge.add_user_script(source);
}

// The maker's site and idea endpoint for every page; a test's loopback idea
// endpoint (VELMO_TEST_IDEA_ENDPOINT) is read here, once. Returns the note
// for the log, which does not exist yet.
std::string add_maker_site_script(gtk::Bridge& bridge) {
  const char* test_endpoint = g_getenv("VELMO_TEST_IDEA_ENDPOINT");
  auto [site, note] =
      pages::maker_site_for(test_endpoint ? std::optional<std::string_view>(test_endpoint) : std::nullopt);
  bridge.add_user_script(pages::maker_site_script(site));
  return note;
}

void on_startup(GApplication* gapp, gpointer data) {
  auto& p = *static_cast<Program*>(data);
  // The player's bundle is decompressed while the main page's web process
  // starts, instead of after the page asks for it.
  std::thread([assets = p.assets.get()] {
    assets->decode_named_by(fmt::format("/{}", main::window_config(main::kMainWindow)->page));
  }).detach();
  // Only the running instance gets here; its own files wait for the front
  // end's first poll, before any window exists.
  shell::collect_cmdline_files(p.args);
  p.web = make_web_context(*p.assets);
  p.windows = std::make_unique<gtk::Windows>(GTK_APPLICATION(gapp), p.web, p.drawing.drawing);
  p.dialogs = std::make_unique<gtk::FileDialogs>(*p.windows);
  p.services.events = p.windows.get();
  p.keep_awake = std::make_unique<gtk::GtkKeepAwake>(GTK_APPLICATION(gapp));
  p.media_controls = std::make_unique<gtk::MediaControls>(*p.keep_awake);
  p.window_events = std::make_unique<main::WindowEvents>(*p.windows, *p.windows, p.mini, p.media_controls.get());
  p.window_commands = std::make_unique<main::WindowCommands>(*p.windows, *p.window_events, p.mini);
  p.windows->set_events(p.window_events.get());
  p.services.windows = p.window_commands.get();
  p.services.keep_awake = p.media_controls.get();
  p.services.trash = &p.trash;
  p.services.file_manager = &p.file_manager;
  p.services.idle = &p.idle;
  p.services.children = &p.children;
  p.services.desktop_entries = &p.desktop_entries;
  p.services.dialogs = p.dialogs.get();
  p.services.opener = &p.opener;
  p.dispatcher = std::make_unique<main::Dispatcher>(p.services, main::command_table());
  p.bridge = std::make_unique<gtk::Bridge>(*p.dispatcher, *p.windows);
  p.windows->set_bridge(p.bridge.get());
  p.windows->set_opener(&p.opener);
  const Status media = start_media_server(p);
  const std::string maker_note = add_maker_site_script(*p.bridge);
  p.bridge->add_user_script(main::web_drawing_script(p.drawing.drawing));
  add_test_user_script(*p.bridge);
  for (const auto& config : main::start_windows()) p.windows->create(config);

  GtkSetupHost host(p);
  if (auto setup = main::setup_app(host, p.services, p.states); !setup) {
    std::fprintf(stderr, "Failed to setup app: %s\n", setup.error().c_str());
    std::exit(1);
  }
  if (!maker_note.empty()) diag::write_diag_line(maker_note);
  diag::write_diag_line(p.drawing.note);
  // Said once the log exists, so the user who finds the player mute can
  // read why.
  if (!media) {
    const std::string why = fmt::format("the media server could not start, songs cannot play: {}", media.error());
    std::fprintf(stderr, "%s\n", why.c_str());
    diag::write_diag_line(why);
  }
}

// Restores a minimised window; a window that is only hidden or behind others
// stays as it is (un-minimising raises, so it is done only when minimised).
void unminimise(GtkWindow* window) {
  GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(window));
  if (gdk && (gdk_window_get_state(gdk) & GDK_WINDOW_STATE_ICONIFIED)) gtk_window_deiconify(window);
}

// A later start of the program: its files join the pending list, and the
// second process ends with this handler's 0. Its own start was handled in
// on_startup, so only handed-over command lines count here.
int on_command_line(GApplication*, GApplicationCommandLine* cmdline, gpointer data) {
  if (!g_application_command_line_get_is_remote(cmdline)) return 0;
  auto& p = *static_cast<Program*>(data);
  g_auto(GStrv) argv = g_application_command_line_get_arguments(cmdline, nullptr);
  std::vector<std::string> args;
  for (gchar** a = argv; a && *a; ++a) args.emplace_back(*a);
  const char* cwd = g_application_command_line_get_cwd(cmdline);
  const std::string folder = cwd ? cwd : "";
  // A folder handed over may be large; the windows keep answering while it
  // is walked.
  size_t added = 0;
  auto collect = [&] { added = shell::collect_cmdline_files(args, folder); };
  if (p.windows) p.windows->run_off_main(collect);
  else collect();
  diag::write_diag_line(fmt::format("a second start handed over {} file(s)", added));
  // The page takes pending files when told, so an idle page is not woken
  // to ask.
  if (added > 0 && p.windows) p.windows->emit_to_all("vel-enqueued", "null");
  if (GtkWindow* main_window = p.windows ? p.windows->find("main") : nullptr) unminimise(main_window);
  return 0;
}

// The running program as an update sees it. Once the new program runs, this
// one ends at once with 0: no answer, no close sequence, the windows as they
// were until the process goes.
void prepare_self_install(Program& p) {
  auto program = update::running_program();
  if (!program) {
    std::fprintf(stderr, "the running program's file is unknown: %s\n", program.error().c_str());
    return;
  }
  std::vector<std::string> args(p.args.begin() + 1, p.args.end());
  p.self_install = std::make_unique<update::SelfInstall>(*program, std::move(args), p.children, [] {
    std::fflush(nullptr);
    ::_exit(0);
  });
  p.services.self_install = p.self_install.get();
}

// Takes the replace flag out of the arguments: the application must know it
// before it registers, and the files on the command line must not see it.
bool take_replace_flag(int& argc, char** argv) {
  bool found = false;
  int kept = 0;
  for (int i = 0; i < argc; ++i) {
    if (i > 0 && argv[i] == update::kReplaceFlag) found = true;
    else argv[kept++] = argv[i];
  }
  argv[kept] = nullptr;
  argc = kept;
  return found;
}

// Made once, before GTK starts: the renderer probe forks, which is safe only
// while the process has a single thread.
main::WebDrawingChoice choose_drawing() {
  const char* value = g_getenv(std::string(main::kWebDrawingVariable).c_str());
  const auto override_value = value ? std::optional<std::string_view>(value) : std::nullopt;
  if (main::forced_web_drawing(override_value)) return main::choose_web_drawing(override_value, std::string());
  return main::choose_web_drawing(override_value, gtk::read_gl_renderer());
}

}  // namespace

int run_app(int argc, char** argv) {
  // Window positions, keep-above and the work area only work on X11.
  gdk_set_allowed_backends("x11,wayland");
  auto drawing = choose_drawing();
  if (drawing.drawing == main::WebDrawing::software) gtk::turn_off_unused_page_renderer();
  if (!gtk_init_check(&argc, &argv)) {
    std::fprintf(stderr, "VELMO needs a graphical desktop session: no display could be opened.\n");
    return 1;
  }
  gtk::note_main_thread();
  const bool replace = take_replace_flag(argc, argv);
  // Never destroyed: the process ends through exit() while command tasks and
  // servers may still run, and they must not see the program torn down.
  auto* program = new Program;
  program->drawing = std::move(drawing);
  program->args.assign(argv, argv + argc);
  prepare_self_install(*program);
  program->assets = build_assets_on_context_thread();

  // An update's new program takes the name from the running one; without the
  // flag set before registering, it would hand its arguments over and end.
  GtkApplication* app = gtk_application_new(
      std::string(main::identity().identifier).c_str(),
      GApplicationFlags(G_APPLICATION_HANDLES_COMMAND_LINE | G_APPLICATION_ALLOW_REPLACEMENT |
                        (replace ? G_APPLICATION_REPLACE : 0)));
  g_signal_connect(app, "startup", G_CALLBACK(on_startup), program);
  g_signal_connect(app, "command-line", G_CALLBACK(on_command_line), program);

  g_autoptr(GError) error = nullptr;
  if (!g_application_register(G_APPLICATION(app), nullptr, &error)) {
    std::fprintf(stderr, "error while running VELMO: %s\n", error->message);
    return 1;
  }
  return g_application_run(G_APPLICATION(app), argc, argv);
}

}  // namespace velmo::platform
