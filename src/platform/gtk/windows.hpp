#pragma once
// The program's windows: one GtkWindow holding one WebKitWebView each, found
// by label, and the window requests of the shell's logic carried out on them.
// GTK is only touched on the main thread; requests from other threads wait
// for the main loop.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "main/app_config.hpp"
#include "main/web_drawing.hpp"
#include "main/window_events.hpp"
#include "desktop/event_sink.hpp"
#include "desktop/opener.hpp"
#include "platform/gtk/bridge.hpp"
#include "platform/gtk/owned.hpp"
#include "platform/gtk/visuals_host.hpp"
#include "desktop/window_host.hpp"

namespace velmo::platform::gtk {

// Object data: every window and web view carries its window's label; "main"
// carries the hidden-start mark until it is first shown, and on X11 the
// off-screen mark as well; once shown, it carries the unannounced mark until
// it is viewable on a monitor.
inline constexpr const char* kLabelKey = "vel-label";
inline constexpr const char* kHiddenStartKey = "vel-hidden-start";
inline constexpr const char* kOffScreenKey = "vel-off-screen";
inline constexpr const char* kUnannouncedKey = "vel-unannounced";

// The label a window or web view carries; empty when none.
std::string label_of(gpointer object);

class Windows : public desktop::EventSink, public desktop::WindowHost {
 public:
  Windows(GtkApplication* app, WebKitWebContext* context, main::WebDrawing drawing)
      : app_(app), context_(context), drawing_(drawing) {}
  void set_bridge(Bridge* bridge) { bridge_ = bridge; }
  // Where the manual's outside links go.
  void set_opener(desktop::Opener* opener) { opener_ = opener; }
  // Where the moves, resizes and close requests of "main" go.
  void set_events(main::WindowEvents* events) { events_ = events; }

  // Creates the window of `config` with its page loading. A window that is
  // not visible at start is still mapped (see prepare_hidden_start).
  GtkWindow* create(const main::WindowConfig& config);

  GtkWindow* find(std::string_view label) const;
  WebKitWebView* view(std::string_view label) const;
  // The window a dialog belongs to: "main" once the user can see it.
  GtkWindow* dialog_owner() const;

  void emit_to_all(std::string_view event, std::string_view payload_json) override;
  void emit_to_all_then(std::string_view event, std::string_view payload_json, std::function<void()> taken) override;

  bool exists(std::string_view label) override;
  Result<bool> is_visible(std::string_view label) override;
  Result<bool> is_maximized(std::string_view label) override;
  Result<bool> is_fullscreen(std::string_view label) override;
  Result<bool> is_resizable(std::string_view label) override;
  Result<desktop::Point> outer_position(std::string_view label) override;
  Result<desktop::Size> outer_size(std::string_view label) override;
  Result<desktop::Size> inner_size(std::string_view label) override;
  Result<desktop::Rect> work_area(std::string_view label) override;
  Status show(std::string_view label) override;
  Status unminimize(std::string_view label) override;
  Status focus(std::string_view label) override;
  Status minimize(std::string_view label) override;
  Status maximize(std::string_view label) override;
  Status unmaximize(std::string_view label) override;
  Status set_fullscreen(std::string_view label, bool on) override;
  Status set_always_on_top(std::string_view label, bool on) override;
  Status start_move_drag(std::string_view label) override;
  Status request_close(std::string_view label) override;
  Status destroy(std::string_view label) override;
  Status set_resizable(std::string_view label, bool on) override;
  Status set_decorations(std::string_view label, bool on) override;
  Status set_min_inner_size(std::string_view label, std::optional<desktop::Size> size) override;
  Status set_inner_size(std::string_view label, desktop::Size size, desktop::Unit unit) override;
  Status set_outer_position(std::string_view label, desktop::Point physical) override;
  Status set_zoom(std::string_view label, double factor) override;
  Status visuals_host(std::string_view label, std::string_view channel, bool on) override;
  Status create(std::string_view label) override;
  void exit(int code) override;
  void after(std::chrono::milliseconds delay, std::function<void()> work) override;
  void run_off_main(std::function<void()> work) override;

 private:
  struct Entry {
    GtkWindow* window;
    WebKitWebView* view;
    // A frameless window the user may resize gets its own edge band.
    bool edge_band = false;
    // The user may resize it (by the band or the system's frame).
    bool resizable = true;
    // Not resizable and held at the size it was last given.
    bool pinned = false;
    // Its place and size (logical) while neither maximized nor full screen,
    // answered while a restore from maximized is on its way.
    GdkRectangle normal{};
    bool has_normal = false;
    bool restoring = false;
    // Geometry asked of the desktop and not yet answered. A minimum size the
    // window does not meet yet, or a maximize, sent in the same breath as a
    // move and resize makes some window managers drop the move and resize,
    // so those wait for the answer (or a short while).
    bool awaiting_configure = false;
    unsigned geometry_round = 0;
    std::optional<std::pair<int, int>> wanted_size;  // logical
    std::optional<GdkGeometry> deferred_min;
    bool deferred_maximize = false;
    // A place (logical) asked for while waiting outside the monitors, taken
    // when the window is first shown.
    std::optional<GdkPoint> place;
    // The edge under the pointer and the page's cursor it replaced.
    int edge = -1;
    Owned<GdkCursor> page_cursor;
  };

  static void prepare_hidden_start(GtkWindow* window);
  static bool in_hidden_start(GtkWindow* window) { return g_object_get_data(G_OBJECT(window), kHiddenStartKey); }
  // Hidden outside every monitor: its place there is nobody's business.
  static bool off_screen(GtkWindow* window) { return g_object_get_data(G_OBJECT(window), kOffScreenKey); }
  // Ends the hidden start: "main" becomes visible, reachable and focusable,
  // placed on a monitor.
  static void reveal(Entry& e);
  // Logs that a shown window can be seen, once it is viewable on a monitor.
  static void announce_when_viewable(GtkWidget* window);
  WebKitWebView* make_view(const main::WindowConfig& config);
  Entry* entry(std::string_view label);
  // Runs `body` with the window's entry on the main thread; fails when the
  // window does not exist.
  template <class R, class F>
  R with_entry(std::string_view label, F&& body);
  void watch(GtkWindow* window);
  static void on_destroy(GtkWidget* window, gpointer self);
  static gboolean on_configure(GtkWidget* window, GdkEventConfigure* event, gpointer self);
  static gboolean on_window_state(GtkWidget* window, GdkEventWindowState* event, gpointer self);
  static gboolean on_delete(GtkWidget* window, GdkEvent* event, gpointer self);
  // Notes that geometry was asked for; the deferred requests follow the
  // desktop's answer, or half a second.
  void expect_configure(std::string_view label, Entry& e);
  static void apply_deferred(Entry& e);
  void install_edge_band(WebKitWebView* view);
  // The edge band (edge_band.cpp).
  Entry* band_owner(GtkWidget* view);
  static void show_edge(GtkWidget* view, Entry& e, int edge);
  static gboolean on_band_motion(GtkWidget* view, GdkEventMotion* event, gpointer self);
  static gboolean on_band_leave(GtkWidget* view, GdkEventCrossing* event, gpointer self);
  static gboolean on_band_press(GtkWidget* view, GdkEventButton* event, gpointer self);
  static bool maximized_or_fullscreen(GtkWindow* window);

  GtkApplication* app_;
  WebKitWebContext* context_;
  main::WebDrawing drawing_;
  Bridge* bridge_ = nullptr;
  desktop::Opener* opener_ = nullptr;
  main::WindowEvents* events_ = nullptr;
  std::map<std::string, std::unique_ptr<Entry>, std::less<>> windows_;
  VisualsHost visuals_host_{context_, drawing_};
};

}  // namespace velmo::platform::gtk
