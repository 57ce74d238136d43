#include "platform/gtk/app.hpp"

#include <gtk/gtk.h>
#include <pthread.h>
#include <webkit2/webkit2.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "main/app_config.hpp"
#include "main/dispatcher.hpp"
#include "main/setup.hpp"
#include "platform/gtk/bridge.hpp"
#include "platform/gtk/desktop_opener.hpp"
#include "platform/gtk/page_scheme.hpp"
#include "platform/gtk/windows.hpp"
#include "platform/page_assets.hpp"
#include "util/data_dir.hpp"

namespace velmo::platform {

namespace {

// Everything the running program holds, for the life of the process.
struct Program {
  std::unique_ptr<PageAssets> assets;
  WebKitWebContext* web = nullptr;
  std::unique_ptr<gtk::Windows> windows;
  gtk::DesktopOpener opener;
  main::AppServices services;
  std::unique_ptr<main::Dispatcher> dispatcher;
  std::unique_ptr<gtk::Bridge> bridge;
};

constexpr unsigned kSplashFallbackSeconds = 12;

class GtkSetupHost : public main::SetupHost {
 public:
  explicit GtkSetupHost(Program& p) : p_(p) {}
  void start_watchdog() override {}
  Status build_tray() override { return {}; }
  void install_thumb_buttons() override {}
  void start_splash_fallback() override {
    g_timeout_add_seconds(kSplashFallbackSeconds, [](gpointer data) -> gboolean {
      static_cast<Program*>(data)->windows->hand_over_to_main();
      return G_SOURCE_REMOVE;
    }, &p_);
  }
  void set_window_icons() override {}

 private:
  Program& p_;
};

// The asset table is prepared on a thread of its own with an 8 MiB stack,
// which start-up waits for.
std::unique_ptr<PageAssets> build_assets_on_context_thread() {
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  pthread_attr_setstacksize(&attr, 8u << 20);
  std::unique_ptr<PageAssets> out;
  pthread_t thread;
  int rc = pthread_create(
      &thread, &attr,
      [](void* data) -> void* {
        static_cast<std::unique_ptr<PageAssets>*>(data)->reset(new PageAssets(embedded_assets()));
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

WebKitWebContext* make_web_context(const PageAssets& assets) {
  // Local storage lives under the data folder so the pages keep it across runs.
  const auto data = app_data_dir_or_cwd();
  const std::string site_data = (data / "webdata").string();
  const std::string cache = (data / "webcache").string();
  WebKitWebsiteDataManager* manager = webkit_website_data_manager_new(
      "base-data-directory", site_data.c_str(), "base-cache-directory", cache.c_str(), nullptr);
  WebKitWebContext* context = webkit_web_context_new_with_website_data_manager(manager);
  g_object_unref(manager);
  webkit_web_context_set_cache_model(context, WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
  gtk::register_page_scheme(context, assets);
  return context;
}

// Program tests drive the real pages through a script of their own, named by
// VELMO_TEST_USER_SCRIPT and run in every page after the bridge's shim.
void add_test_user_script(gtk::Bridge& bridge) {
  const char* file = g_getenv("VELMO_TEST_USER_SCRIPT");
  gchar* source = nullptr;
  if (file && g_file_get_contents(file, &source, nullptr, nullptr)) {
    bridge.add_user_script(source);
    g_free(source);
  }
}

void on_startup(GApplication* gapp, gpointer data) {
  auto& p = *static_cast<Program*>(data);
  p.web = make_web_context(*p.assets);
  p.windows = std::make_unique<gtk::Windows>(GTK_APPLICATION(gapp), p.web);
  p.services.events = p.windows.get();
  p.services.opener = &p.opener;
  p.dispatcher = std::make_unique<main::Dispatcher>(p.services, main::command_table());
  p.bridge = std::make_unique<gtk::Bridge>(*p.dispatcher, *p.windows);
  p.windows->set_bridge(p.bridge.get());
  add_test_user_script(*p.bridge);
  for (const auto& config : main::start_windows()) p.windows->create(config);

  GtkSetupHost host(p);
  if (auto setup = main::setup_app(host, p.services); !setup) {
    std::fprintf(stderr, "Failed to setup app: %s\n", setup.error().c_str());
    std::exit(1);
  }
}

int on_command_line(GApplication*, GApplicationCommandLine*, gpointer) { return 0; }

}  // namespace

int run_app(int argc, char** argv) {
  // Window positions, keep-above and the work area only work on X11.
  gdk_set_allowed_backends("x11,wayland");
  if (!gtk_init_check(&argc, &argv)) {
    std::fprintf(stderr, "VELMO needs a graphical desktop session: no display could be opened.\n");
    return 1;
  }
  auto* program = new Program;  // lives until the process ends
  program->assets = build_assets_on_context_thread();

  GtkApplication* app = gtk_application_new(
      std::string(main::identity().identifier).c_str(),
      GApplicationFlags(G_APPLICATION_HANDLES_COMMAND_LINE | G_APPLICATION_ALLOW_REPLACEMENT));
  g_signal_connect(app, "startup", G_CALLBACK(on_startup), program);
  g_signal_connect(app, "command-line", G_CALLBACK(on_command_line), program);

  GError* error = nullptr;
  if (!g_application_register(G_APPLICATION(app), nullptr, &error)) {
    std::fprintf(stderr, "error while running VELMO: %s\n", error->message);
    g_error_free(error);
    return 1;
  }
  return g_application_run(G_APPLICATION(app), argc, argv);
}

}  // namespace velmo::platform
