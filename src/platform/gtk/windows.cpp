#include "platform/gtk/windows.hpp"

#include <fmt/format.h>
#include <gdk/gdkx.h>

#include <algorithm>
#include <string_view>

#include "diag/diag_log.hpp"
#include "main/commands.hpp"
#include "main/navigation_policy.hpp"
#include "platform/gtk/dropped_addresses.hpp"
#include "platform/gtk/dropped_files.hpp"
#include "platform/gtk/main_thread.hpp"
#include "platform/gtk/page_menu.hpp"
#include "platform/gtk/page_print.hpp"
#include "platform/gtk/page_recovery.hpp"
#include "platform/gtk/script_dialogs.hpp"
#include "platform/gtk/view_settings.hpp"

namespace velmo::platform::gtk {

std::string label_of(gpointer object) {
  auto* label = static_cast<const char*>(g_object_get_data(G_OBJECT(object), kLabelKey));
  return label ? label : "";
}

namespace {

// How far right of the rightmost monitor the hidden "main" waits; a window
// grows to the right and down, so no size brings it back onto a monitor.
constexpr int kOffScreenGap = 64;

// How much of a window must lie on a monitor's work area, each way, for the
// window to count as on it: enough to see it and take hold of it.
constexpr int kOnMonitorPx = 48;

// The one window whose outside links reach the desktop's browser: the
// manual names web sites the reader may want to visit.
constexpr std::string_view kLinksToDesktopWindow = "manual";

// The one window whose page is made to be printed.
constexpr std::string_view kPrintableWindow = "manual";

// Set on a view with its page's address, and once that page first arrived.
constexpr const char* kOwnPageKey = "vel-own-page";
constexpr const char* kPageArrivedKey = "vel-page-arrived";

// Each view shows only its own page (main::may_navigate). In the manual's
// window a clicked https link, also one asking for a new window, goes to the
// desktop's browser instead (https only, as open_url), while the page itself
// stays.
gboolean refuse_outside_navigation(WebKitWebView* view, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                                   gpointer opener) {
  if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && type != WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION)
    return FALSE;
  auto* action = webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  std::string_view u(uri ? uri : "");
  if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) {
    const auto* own = static_cast<const char*>(g_object_get_data(G_OBJECT(view), kOwnPageKey));
    const char* shown = g_object_get_data(G_OBJECT(view), kPageArrivedKey) ? webkit_web_view_get_uri(view) : nullptr;
    const bool reload = webkit_navigation_action_get_navigation_type(action) == WEBKIT_NAVIGATION_TYPE_RELOAD;
    if (own && main::may_navigate(own, shown ? shown : "", u, reload)) return FALSE;
  }
  webkit_policy_decision_ignore(decision);
  // Only a link the user clicked leaves: a page's own script sends nobody away.
  const bool clicked = webkit_navigation_action_get_navigation_type(action) == WEBKIT_NAVIGATION_TYPE_LINK_CLICKED &&
                       webkit_navigation_action_is_user_gesture(action);
  if (opener && clicked && label_of(view) == kLinksToDesktopWindow) {
    main::open_url(*static_cast<desktop::Opener*>(opener), u);
  } else {
    diag::write_diag_line(
        fmt::format("{} window kept its own page instead of {}", label_of(view), main::address_for_log(u)));
  }
  return TRUE;
}

// The smallest rectangle holding every monitor, in logical pixels.
GdkRectangle monitors_bounds(GdkDisplay* display) {
  GdkRectangle bounds{};
  for (int i = 0, n = gdk_display_get_n_monitors(display); i < n; ++i) {
    GdkRectangle area{};
    gdk_monitor_get_geometry(gdk_display_get_monitor(display, i), &area);
    if (i == 0) {
      bounds = area;
    } else {
      gdk_rectangle_union(&bounds, &area, &bounds);
    }
  }
  return bounds;
}

bool on_a_monitor(GdkDisplay* display, const GdkRectangle& window) {
  for (int i = 0, n = gdk_display_get_n_monitors(display); i < n; ++i) {
    GdkRectangle area{}, common{};
    gdk_monitor_get_workarea(gdk_display_get_monitor(display, i), &area);
    if (gdk_rectangle_intersect(&area, &window, &common) && common.width >= std::min(kOnMonitorPx, window.width) &&
        common.height >= std::min(kOnMonitorPx, window.height))
      return true;
  }
  return false;
}

// Where a window of the given size is first shown: at `wanted` when it lies
// on a monitor there, else centred on the primary monitor's work area.
GdkPoint first_place(GdkDisplay* display, int width, int height, std::optional<GdkPoint> wanted) {
  if (wanted && on_a_monitor(display, {wanted->x, wanted->y, width, height})) return *wanted;
  GdkMonitor* monitor = gdk_display_get_primary_monitor(display);
  if (!monitor) monitor = gdk_display_get_monitor(display, 0);
  GdkRectangle area{};
  if (monitor) gdk_monitor_get_workarea(monitor, &area);
  return {area.x + std::max(0, (area.width - width) / 2), area.y + std::max(0, (area.height - height) / 2)};
}

// Until its page first paints, a window shows the page's own background
// colour, never the toolkit's.
void paint_background(GtkWindow* window, const main::Rgba& colour) {
  g_autoptr(GtkCssProvider) css = gtk_css_provider_new();
  const std::string rule =
      fmt::format("window {{ background-color: rgba({}, {}, {}, {:.3f}); }}", colour.r, colour.g, colour.b,
                  colour.a / 255.0);
  gtk_css_provider_load_from_data(css, rule.c_str(), -1, nullptr);
  gtk_style_context_add_provider(gtk_widget_get_style_context(GTK_WIDGET(window)), GTK_STYLE_PROVIDER(css),
                                 GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
}

}  // namespace

WebKitWebView* Windows::make_view(const main::WindowConfig& config) {
  g_autoptr(WebKitWebsitePolicies) policies =
      webkit_website_policies_new_with_policies("autoplay", WEBKIT_AUTOPLAY_ALLOW, nullptr);
  g_autoptr(WebKitUserContentManager) ucm = webkit_user_content_manager_new();
  // A related view takes its web context, and its web process, from the
  // other view.
  const auto sharing = windows_.find(config.shares_process_of);
  const bool related = sharing != windows_.end();
  auto* view = WEBKIT_WEB_VIEW(g_object_new(
      WEBKIT_TYPE_WEB_VIEW, related ? "related-view" : "web-context",
      related ? static_cast<gpointer>(sharing->second->view) : static_cast<gpointer>(context_), "user-content-manager",
      ucm, "website-policies", policies, nullptr));

  WebKitSettings* settings = webkit_web_view_get_settings(view);
  set_up_drawing(settings, drawing_);
  webkit_settings_set_media_playback_requires_user_gesture(settings, FALSE);
  webkit_settings_set_javascript_can_open_windows_automatically(settings, FALSE);
  webkit_settings_set_enable_back_forward_navigation_gestures(settings, FALSE);

  const GdkRGBA bg{config.background.r / 255.0, config.background.g / 255.0, config.background.b / 255.0,
                   config.background.a / 255.0};
  webkit_web_view_set_background_color(view, &bg);
  g_object_set_data_full(G_OBJECT(view), kOwnPageKey,
                         g_strdup(fmt::format("{}/{}", main::kPageOrigin, config.page).c_str()), g_free);
  g_signal_connect(view, "load-changed", G_CALLBACK(+[](WebKitWebView* v, WebKitLoadEvent event, gpointer) {
                     if (event == WEBKIT_LOAD_COMMITTED) g_object_set_data(G_OBJECT(v), kPageArrivedKey, v);
                   }),
                   nullptr);
  // A page whose web process ended arrives again, however it is brought back.
  g_signal_connect(view, "web-process-terminated",
                   G_CALLBACK(+[](WebKitWebView* v, WebKitWebProcessTerminationReason, gpointer) {
                     g_object_set_data(G_OBJECT(v), kPageArrivedKey, nullptr);
                   }),
                   nullptr);
  g_signal_connect(view, "decide-policy", G_CALLBACK(refuse_outside_navigation), opener_);
  keep_dropped_addresses_local();
  // Only the player's page takes songs.
  if (config.label == main::kMainWindow) send_dropped_files(view, *this);
  refuse_script_printing(view);
  // No page gets a second web view: new-window requests are decided above.
  g_signal_connect(view, "create", G_CALLBACK(+[](WebKitWebView*, WebKitNavigationAction*, gpointer) -> GtkWidget* {
                     return nullptr;
                   }),
                   nullptr);
  if (bridge_) bridge_->install(view, std::string(config.label));
  recover_crashed_page(view, std::string(config.label).c_str());
  answer_script_dialogs(view, std::string(config.label).c_str());
  keep_only_editing_menus(view);
  return view;
}

GtkWindow* Windows::create(const main::WindowConfig& config) {
  auto* window = GTK_WINDOW(gtk_application_window_new(app_));
  gtk_window_set_title(window, std::string(config.title).c_str());
  gtk_window_set_default_size(window, config.width, config.height);
  gtk_window_set_decorated(window, config.decorations);
  gtk_window_set_keep_above(window, config.always_on_top);
  gtk_window_set_skip_taskbar_hint(window, config.skip_taskbar);
  paint_background(window, config.background);
  if (config.min_width && config.min_height) {
    GdkGeometry hints{};
    hints.min_width = *config.min_width;
    hints.min_height = *config.min_height;
    gtk_window_set_geometry_hints(window, nullptr, &hints, GDK_HINT_MIN_SIZE);
  }
  if (!config.resizable) {
    gtk_window_set_resizable(window, FALSE);
    gtk_widget_set_size_request(GTK_WIDGET(window), config.width, config.height);
  }
  if (config.center) gtk_window_set_position(window, GTK_WIN_POS_CENTER);

  WebKitWebView* view = make_view(config);
  gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
  const std::string label(config.label);
  auto entry = std::make_unique<Entry>(Entry{window, view});
  entry->resizable = config.resizable;
  entry->edge_band = config.resizable && !config.decorations;
  if (entry->edge_band) install_edge_band(view);
  if (label == kPrintableWindow) print_on_ctrl_p(window, view);
  // The hidden visuals page serves the player's page it was started for: a
  // page loading anew starts its own when its visuals need one.
  if (label == main::kMainWindow)
    g_signal_connect(view, "load-changed", G_CALLBACK(+[](WebKitWebView*, WebKitLoadEvent event, gpointer self) {
                       if (event == WEBKIT_LOAD_STARTED) static_cast<Windows*>(self)->visuals_host_.end();
                     }),
                     this);
  windows_[label] = std::move(entry);
  g_object_set_data_full(G_OBJECT(window), kLabelKey, g_strdup(label.c_str()), g_free);
  g_object_set_data_full(G_OBJECT(view), kLabelKey, g_strdup(label.c_str()), g_free);
  watch(window);

  webkit_web_view_load_uri(view, static_cast<const char*>(g_object_get_data(G_OBJECT(view), kOwnPageKey)));
  gtk_widget_show_all(GTK_WIDGET(view));
  if (config.visible) {
    gtk_widget_show(GTK_WIDGET(window));
  } else {
    prepare_hidden_start(window);
  }
  return window;
}

// A web view in a window that was never mapped has a 0x0 viewport, throttled
// timers and no animation frames, yet the player page must start and lay out
// before it reports ready. So "main" is mapped at once, but kept out of sight
// and out of reach: fully transparent (on a compositing desktop), below other
// windows, off the taskbar, unfocusable and letting every click through.
// Without a compositor a transparent window still shows, so on X11 it is also
// mapped outside every monitor, as a window the window manager leaves alone
// (it would pull a window it manages back onto the screen).
void Windows::prepare_hidden_start(GtkWindow* window) {
  g_object_set_data(G_OBJECT(window), kHiddenStartKey, GINT_TO_POINTER(1));
  gtk_widget_set_opacity(GTK_WIDGET(window), 0.0);
  gtk_window_set_keep_below(window, TRUE);
  gtk_window_set_skip_taskbar_hint(window, TRUE);
  gtk_window_set_skip_pager_hint(window, TRUE);
  gtk_window_set_accept_focus(window, FALSE);
  gtk_window_set_focus_on_map(window, FALSE);
  GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(window));
  if (GDK_IS_X11_DISPLAY(display)) {
    g_object_set_data(G_OBJECT(window), kOffScreenKey, GINT_TO_POINTER(1));
    const GdkRectangle monitors = monitors_bounds(display);
    gtk_window_move(window, monitors.x + monitors.width + kOffScreenGap, monitors.y);
  }
  g_signal_connect(window, "realize", G_CALLBACK(+[](GtkWidget* w, gpointer) {
                     GdkWindow* gdk = gtk_widget_get_window(w);
                     cairo_region_t* nothing = cairo_region_create();
                     gdk_window_input_shape_combine_region(gdk, nothing, 0, 0);
                     cairo_region_destroy(nothing);
                     if (off_screen(GTK_WINDOW(w))) gdk_window_set_override_redirect(gdk, TRUE);
                   }),
                   nullptr);
  gtk_widget_show(GTK_WIDGET(window));
}

void Windows::reveal(Entry& e) {
  GtkWindow* window = e.window;
  const bool was_off_screen = off_screen(window);
  g_object_set_data(G_OBJECT(window), kHiddenStartKey, nullptr);
  g_object_set_data(G_OBJECT(window), kOffScreenKey, nullptr);
  g_object_set_data(G_OBJECT(window), kUnannouncedKey, GINT_TO_POINTER(1));
  GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(window));
  // The window manager takes a window in as it is mapped: unmapped, the window
  // becomes an ordinary one, and mapped again it is placed like any new window.
  if (was_off_screen) gtk_widget_hide(GTK_WIDGET(window));
  if (gdk) {
    gdk_window_input_shape_combine_region(gdk, nullptr, 0, 0);
    if (was_off_screen) gdk_window_set_override_redirect(gdk, FALSE);
  }
  gtk_window_set_keep_below(window, FALSE);
  gtk_window_set_skip_taskbar_hint(window, FALSE);
  gtk_window_set_skip_pager_hint(window, FALSE);
  gtk_window_set_accept_focus(window, TRUE);
  gtk_window_set_focus_on_map(window, TRUE);
  gtk_widget_set_opacity(GTK_WIDGET(window), 1.0);
  if (was_off_screen) {
    // Without a window manager nobody else would bring it onto a monitor.
    int width = 0, height = 0;
    gtk_window_get_size(window, &width, &height);
    const GdkPoint at =
        first_place(gtk_widget_get_display(GTK_WIDGET(window)), width, height, std::exchange(e.place, std::nullopt));
    gtk_window_move(window, at.x, at.y);
    gtk_widget_show(GTK_WIDGET(window));
  }
  announce_when_viewable(GTK_WIDGET(window));
}

void Windows::announce_when_viewable(GtkWidget* window) {
  if (!g_object_get_data(G_OBJECT(window), kUnannouncedKey)) return;
  GdkWindow* gdk = gtk_widget_get_window(window);
  if (!gdk || !gdk_window_is_viewable(gdk)) return;
  GdkRectangle frame{};
  gdk_window_get_frame_extents(gdk, &frame);
  if (!on_a_monitor(gdk_window_get_display(gdk), frame)) return;
  g_object_set_data(G_OBJECT(window), kUnannouncedKey, nullptr);
  diag::write_diag_line(fmt::format("{} window shown", label_of(window)));
}

GtkWindow* Windows::find(std::string_view label) const {
  auto it = windows_.find(label);
  return it == windows_.end() ? nullptr : it->second->window;
}

GtkWindow* Windows::dialog_owner() const {
  GtkWindow* main = find(main::kMainWindow);
  return main && !in_hidden_start(main) && gtk_widget_get_visible(GTK_WIDGET(main)) ? main : nullptr;
}

WebKitWebView* Windows::view(std::string_view label) const {
  auto it = windows_.find(label);
  return it == windows_.end() ? nullptr : it->second->view;
}

Windows::Entry* Windows::entry(std::string_view label) {
  auto it = windows_.find(label);
  return it == windows_.end() ? nullptr : it->second.get();
}

bool Windows::maximized_or_fullscreen(GtkWindow* window) {
  GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(window));
  const GdkWindowState state = gdk ? gdk_window_get_state(gdk) : GdkWindowState(0);
  return state & (GDK_WINDOW_STATE_MAXIMIZED | GDK_WINDOW_STATE_FULLSCREEN | GDK_WINDOW_STATE_TILED);
}

// What happens to a window: its destruction leaves the registry; the moves,
// resizes and state changes of "main" start a settle check, and its close
// request is held back and handed to the pages. Every window's plain place
// and size is kept for a restore from maximized that is still on its way.
void Windows::watch(GtkWindow* window) {
  g_signal_connect(window, "destroy", G_CALLBACK(on_destroy), this);
  // Before GTK's own handler, which ends the signal's emission.
  g_signal_connect(window, "configure-event", G_CALLBACK(on_configure), this);
  g_signal_connect(window, "window-state-event", G_CALLBACK(on_window_state), this);
  g_signal_connect(window, "delete-event", G_CALLBACK(on_delete), this);
  g_signal_connect(window, "map-event", G_CALLBACK(+[](GtkWidget* w, GdkEvent*, gpointer) -> gboolean {
                     announce_when_viewable(w);
                     return FALSE;
                   }),
                   nullptr);
}

void Windows::on_destroy(GtkWidget* window, gpointer self) {
  auto& registry = static_cast<Windows*>(self)->windows_;
  auto it = registry.find(label_of(window));
  if (it == registry.end()) return;
  registry.erase(it);
}

gboolean Windows::on_configure(GtkWidget* window, GdkEventConfigure* event, gpointer self) {
  auto* windows = static_cast<Windows*>(self);
  const std::string label = label_of(window);
  Entry* e = windows->entry(label);
  if (!e) return FALSE;
  // An answer that was on its way before the request does not count.
  const bool answered =
      !e->wanted_size || (e->wanted_size->first == event->width && e->wanted_size->second == event->height);
  if (e->awaiting_configure && answered) apply_deferred(*e);
  announce_when_viewable(window);
  // The waiting place outside the monitors is neither kept nor settled.
  if (off_screen(e->window)) return FALSE;
  if (!maximized_or_fullscreen(e->window)) {
    gtk_window_get_position(e->window, &e->normal.x, &e->normal.y);
    gtk_window_get_size(e->window, &e->normal.width, &e->normal.height);
    e->has_normal = true;
  }
  if (label == main::kMainWindow && windows->events_) windows->events_->on_main_moved_or_resized();
  return FALSE;
}

gboolean Windows::on_window_state(GtkWidget* window, GdkEventWindowState* event, gpointer self) {
  auto* windows = static_cast<Windows*>(self);
  const std::string label = label_of(window);
  Entry* e = windows->entry(label);
  if (e && off_screen(e->window)) return FALSE;
  if (e && !(event->new_window_state & GDK_WINDOW_STATE_MAXIMIZED)) e->restoring = false;
  // Maximizing may leave the size as it was, yet the settle check must run.
  const auto sizing = GDK_WINDOW_STATE_MAXIMIZED | GDK_WINDOW_STATE_FULLSCREEN;
  if (label == main::kMainWindow && (event->changed_mask & sizing) && windows->events_)
    windows->events_->on_main_moved_or_resized();
  return FALSE;
}

gboolean Windows::on_delete(GtkWidget* window, GdkEvent*, gpointer self) {
  if (label_of(window) != main::kMainWindow) return FALSE;
  // "main" never closes by itself: the page saves and quits.
  auto* windows = static_cast<Windows*>(self);
  if (windows->events_) windows->events_->on_main_close_requested();
  return TRUE;
}

void Windows::emit_to_all(std::string_view event, std::string_view payload_json) {
  emit_to_all_then(event, payload_json, nullptr);
}

namespace {

// Shared by the script calls of one event: whichever completes last runs it.
using Taken = std::shared_ptr<std::function<void()>>;

void run_if_last(const Taken& taken) {
  if (taken.use_count() == 1 && *taken) (*taken)();
}

void event_script_completed(GObject* view, GAsyncResult* result, gpointer data) {
  const auto taken = take_back<Taken>(data);
  // A page gone or crashed answers with an error: it takes no more events.
  GError* error = nullptr;
  if (auto* value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(view), result, &error))
    g_object_unref(value);
  OwnedError owned_error(error);
  run_if_last(*taken);
}

}  // namespace

void Windows::emit_to_all_then(std::string_view event, std::string_view payload_json, std::function<void()> taken) {
  struct Job {
    Windows* windows;
    std::string script;
    Taken taken;
  };
  auto send = [](gpointer data) -> gboolean {
    const auto job = take_back<Job>(data);
    for (auto& [label, entry] : job->windows->windows_)
      webkit_web_view_evaluate_javascript(entry->view, job->script.c_str(), -1, nullptr, nullptr, nullptr,
                                          event_script_completed, give_away(std::make_unique<Taken>(job->taken)));
    run_if_last(job->taken);  // no page to wait for
    return G_SOURCE_REMOVE;
  };
  // Events may be sent from any thread, the library watcher's among them
  // before the main loop runs; pages are only touched on the main loop.
  queue_to_main(send, give_away(std::make_unique<Job>(this, Bridge::event_script(event, payload_json),
                                                      std::make_shared<std::function<void()>>(std::move(taken)))));
}

}  // namespace velmo::platform::gtk
