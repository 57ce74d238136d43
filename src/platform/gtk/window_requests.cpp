// The window requests and questions of the shell's logic, carried out with
// GTK on the main thread. GTK speaks logical pixels; what a window reports is
// turned into physical pixels with its monitor's scale.
#include <fmt/format.h>

#include <algorithm>
#include <thread>
#include <utility>

#include "platform/gtk/main_thread.hpp"
#include "platform/gtk/windows.hpp"

namespace velmo::platform::gtk {

namespace {

// X11 cannot express larger windows.
constexpr int64_t kMaxLogicalPixels = 32767;

int scale_of(GtkWindow* window) { return std::max(1, gtk_widget_get_scale_factor(GTK_WIDGET(window))); }

// The division drops the fraction and the clamp keeps the result within 1 to 32767: at scale 2,
// 1001 pixels give 500 and 0 gives 1. The scale must be above zero, which scale_of ensures.
int to_logical(uint32_t pixels, int scale) {
  return static_cast<int>(std::clamp<int64_t>(pixels / scale, 1, kMaxLogicalPixels));
}

uint32_t to_physical(int logical, int scale) { return static_cast<uint32_t>(std::max(0, logical) * scale); }

// Gives the request bodies a Status to deduce their return type from; a bare `return {}` would not
// compile there.
Status done() { return {}; }

}  // namespace

// Looks the window up and runs `body` in one main-thread call, since on_destroy erases entries on
// that thread too and so cannot come in between. For an unknown label `body` does not run and the
// caller gets a failure.
template <class R, class F>
R Windows::with_entry(std::string_view label, F&& body) {
  return on_main_thread([&]() -> R {
    Entry* e = entry(label);
    if (!e) return fail(fmt::format("window {} not found", label));
    return body(*e);
  });
}

bool Windows::exists(std::string_view label) {
  return on_main_thread([&] { return find(label) != nullptr; });
}

Result<bool> Windows::is_visible(std::string_view label) {
  return with_entry<Result<bool>>(label, [](Entry& e) -> Result<bool> {
    // prepare_hidden_start shows the window to GTK while keeping it out of sight, so GTK's flag
    // alone would already say visible.
    return gtk_widget_get_visible(GTK_WIDGET(e.window)) && !in_hidden_start(e.window);
  });
}

Result<bool> Windows::is_maximized(std::string_view label) {
  return with_entry<Result<bool>>(label,
                                  [](Entry& e) -> Result<bool> { return gtk_window_is_maximized(e.window) != FALSE; });
}

// Reads the state the desktop last reported, so just after set_fullscreen the answer can still be
// the old one. A window without a GDK window counts as not fullscreen.
Result<bool> Windows::is_fullscreen(std::string_view label) {
  return with_entry<Result<bool>>(label, [](Entry& e) -> Result<bool> {
    GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(e.window));
    return gdk && (gdk_window_get_state(gdk) & GDK_WINDOW_STATE_FULLSCREEN);
  });
}

Result<bool> Windows::is_resizable(std::string_view label) {
  return with_entry<Result<bool>>(label, [](Entry& e) -> Result<bool> { return e.resizable; });
}

Result<desktop::Point> Windows::outer_position(std::string_view label) {
  return with_entry<Result<desktop::Point>>(label, [](Entry& e) -> Result<desktop::Point> {
    if (off_screen(e.window)) return fail("the window has no place on screen yet");
    const int scale = scale_of(e.window);
    GdkRectangle frame{};
    // on_configure updates `normal` while the window is not maximized, fullscreen or tiled, so
    // during a restore it holds the place the window goes back to, while GDK may still report the
    // maximized one.
    if (e.restoring && e.has_normal) {
      frame = e.normal;
    } else if (GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(e.window))) {
      gdk_window_get_frame_extents(gdk, &frame);
    } else {
      gtk_window_get_position(e.window, &frame.x, &frame.y);
    }
    return desktop::Point{frame.x * scale, frame.y * scale};
  });
}

Result<desktop::Size> Windows::outer_size(std::string_view label) {
  return with_entry<Result<desktop::Size>>(label, [](Entry& e) -> Result<desktop::Size> {
    GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(e.window));
    if (!gdk) return fail("the window is not on screen");
    GdkRectangle frame{};
    // Frame extents take in the desktop's title bar and borders, which inner_size leaves out.
    gdk_window_get_frame_extents(gdk, &frame);
    const int scale = scale_of(e.window);
    return desktop::Size{to_physical(frame.width, scale), to_physical(frame.height, scale)};
  });
}

Result<desktop::Size> Windows::inner_size(std::string_view label) {
  return with_entry<Result<desktop::Size>>(label, [](Entry& e) -> Result<desktop::Size> {
    int width = e.normal.width, height = e.normal.height;
    // As in outer_position, the kept size answers until on_window_state sees the maximized state
    // gone and clears `restoring`.
    if (!(e.restoring && e.has_normal)) gtk_window_get_size(e.window, &width, &height);
    const int scale = scale_of(e.window);
    return desktop::Size{to_physical(width, scale), to_physical(height, scale)};
  });
}

Result<desktop::Rect> Windows::work_area(std::string_view label) {
  return with_entry<Result<desktop::Rect>>(label, [](Entry& e) -> Result<desktop::Rect> {
    GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(e.window));
    GdkMonitor* monitor = gdk ? gdk_display_get_monitor_at_window(gdk_window_get_display(gdk), gdk) : nullptr;
    if (!monitor) return fail("the window is on no monitor");
    GdkRectangle area{};
    gdk_monitor_get_workarea(monitor, &area);
    // The area is the monitor's, so its scale applies: 1920x1040 at scale 2 answers 3840x2080.
    const int scale = gdk_monitor_get_scale_factor(monitor);
    return desktop::Rect{{area.x * scale, area.y * scale}, {to_physical(area.width, scale), to_physical(area.height, scale)}};
  });
}

Status Windows::show(std::string_view label) {
  return with_entry<Status>(label, [](Entry& e) {
    if (in_hidden_start(e.window)) {
      reveal(e);
    } else {
      gtk_widget_show(GTK_WIDGET(e.window));
    }
    return done();
  });
}

Status Windows::unminimize(std::string_view label) {
  return with_entry<Status>(label, [](Entry& e) {
    gtk_window_deiconify(e.window);
    return done();
  });
}

Status Windows::focus(std::string_view label) {
  return with_entry<Status>(label, [](Entry& e) {
    gtk_window_present(e.window);
    return done();
  });
}

Status Windows::minimize(std::string_view label) {
  return with_entry<Status>(label, [](Entry& e) {
    gtk_window_iconify(e.window);
    return done();
  });
}

Status Windows::maximize(std::string_view label) {
  return with_entry<Status>(label, [](Entry& e) {
    e.restoring = false;
    // A move or resize still unanswered goes first; apply_deferred maximizes once the answer comes
    // or the wait runs out.
    if (e.awaiting_configure) {
      e.deferred_maximize = true;
    } else {
      gtk_window_maximize(e.window);
    }
    return done();
  });
}

Status Windows::unmaximize(std::string_view label) {
  return with_entry<Status>(label, [](Entry& e) {
    // The desktop restores the window later; until then its questions answer
    // the place and size it is being restored to.
    e.restoring = gtk_window_is_maximized(e.window);
    gtk_window_unmaximize(e.window);
    return done();
  });
}

Status Windows::set_fullscreen(std::string_view label, bool on) {
  return with_entry<Status>(label, [on](Entry& e) {
    on ? gtk_window_fullscreen(e.window) : gtk_window_unfullscreen(e.window);
    return done();
  });
}

Status Windows::set_always_on_top(std::string_view label, bool on) {
  return with_entry<Status>(label, [on](Entry& e) {
    gtk_window_set_keep_above(e.window, on);
    return done();
  });
}

Status Windows::start_move_drag(std::string_view label) {
  return with_entry<Status>(label, [](Entry& e) -> Status {
    GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(e.window));
    GdkDevice* pointer = gdk_seat_get_pointer(gdk_display_get_default_seat(display));
    GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(e.window));
    if (!pointer || !gdk) return fail("no pointer to drag with");
    GdkModifierType buttons{};
    gdk_device_get_state(pointer, gdk, nullptr, &buttons);
    // The drag follows the held button; without one it would never end.
    if (!(buttons & GDK_BUTTON1_MASK)) return fail("the mouse button is not held");
    int x = 0, y = 0;
    // Root coordinates in logical pixels, as the drag call takes them, so no scale is applied.
    gdk_device_get_position(pointer, nullptr, &x, &y);
    gtk_window_begin_move_drag(e.window, GDK_BUTTON_PRIMARY, x, y, gtk_get_current_event_time());
    return done();
  });
}

Status Windows::request_close(std::string_view label) {
  return with_entry<Status>(label, [](Entry& e) {
    // Goes through delete-event, so on_delete can hold the main window back and hand the request
    // to the page.
    gtk_window_close(e.window);
    return done();
  });
}

Status Windows::destroy(std::string_view label) {
  return with_entry<Status>(label, [](Entry& e) {
    // Skips delete-event, so on_delete is not asked. The destroy signal makes on_destroy erase the
    // entry during this call, so `e` must not be touched afterwards.
    gtk_widget_destroy(GTK_WIDGET(e.window));
    return done();
  });
}

Status Windows::set_resizable(std::string_view label, bool on) {
  return with_entry<Status>(label, [on](Entry& e) {
    e.resizable = on;
    // Undoes the pin of set_inner_size: -1 drops the size request, which would otherwise stay as a
    // lower limit. GTK's flag goes back on here because the last step passes over frameless
    // windows.
    if (on && e.pinned) {
      e.pinned = false;
      gtk_widget_set_size_request(GTK_WIDGET(e.window), -1, -1);
      gtk_window_set_resizable(e.window, TRUE);
    }
    // A frameless window is resized by its edge band alone; switching GTK's
    // own flag off would pin its size hints, wrong for a maximized window.
    if (!e.edge_band) gtk_window_set_resizable(e.window, on);
    return done();
  });
}

Status Windows::set_decorations(std::string_view label, bool on) {
  return with_entry<Status>(label, [on](Entry& e) {
    gtk_window_set_decorated(e.window, on);
    return done();
  });
}

// A minimum above the current size waits in deferred_min for a configure event: 400x300 waits
// while the window is 300x200, but is set at once at 800x600.
Status Windows::set_min_inner_size(std::string_view label, std::optional<desktop::Size> size) {
  return with_entry<Status>(label, [this, label, size](Entry& e) {
    GdkGeometry hints{};
    // A newer request replaces one still waiting, also when it removes the minimum; otherwise
    // apply_deferred would bring the old one back.
    e.deferred_min.reset();
    if (!size) {
      gtk_window_set_geometry_hints(e.window, nullptr, &hints, GdkWindowHints(0));
      return done();
    }
    hints.min_width = to_logical(size->width, 1);
    hints.min_height = to_logical(size->height, 1);
    int width = 0, height = 0;
    gtk_window_get_size(e.window, &width, &height);
    if (width >= hints.min_width && height >= hints.min_height) {
      gtk_window_set_geometry_hints(e.window, nullptr, &hints, GDK_HINT_MIN_SIZE);
    } else {
      e.deferred_min = hints;
      expect_configure(label, e);
    }
    return done();
  });
}

Status Windows::set_inner_size(std::string_view label, desktop::Size size, desktop::Unit unit) {
  return with_entry<Status>(label, [this, label, size, unit](Entry& e) {
    expect_configure(label, e);
    const int scale = unit == desktop::Unit::Physical ? scale_of(e.window) : 1;
    const int width = to_logical(size.width, scale), height = to_logical(size.height, scale);
    // on_configure compares this with the event's size, so one carrying an older size does not end
    // the wait: after a request for 800x450, an event with 640x480 leaves deferred work waiting. A
    // second request overwrites it, so the last size counts.
    e.wanted_size = std::pair(width, height);
    if (!e.resizable) {
      // A window the user may not resize keeps exactly the size it is given.
      e.pinned = true;
      // GTK sizes a window that is not resizable by its size request, so the resize below would
      // not be enough.
      gtk_widget_set_size_request(GTK_WIDGET(e.window), width, height);
      gtk_window_set_resizable(e.window, FALSE);
    }
    gtk_window_resize(e.window, width, height);
    return done();
  });
}

Status Windows::set_outer_position(std::string_view label, desktop::Point physical) {
  return with_entry<Status>(label, [this, label, physical](Entry& e) {
    const int scale = scale_of(e.window);
    // Moved now, the window waiting outside the monitors would show.
    if (off_screen(e.window)) {
      // Kept for reveal, which uses it if enough of the window would lie on a monitor there and
      // centres the window otherwise. The division rounds towards zero: 301 at scale 2 gives 150.
      e.place = GdkPoint{physical.x / scale, physical.y / scale};
      return done();
    }
    expect_configure(label, e);
    gtk_window_move(e.window, physical.x / scale, physical.y / scale);
    return done();
  });
}

// Starts the wait that on_configure ends. No event may come, for instance when the window already
// has the wanted size, so a timer ends the wait after 500 ms. Further requests join it without
// prolonging it: those made at 0 and 300 ms are both settled by the same timer.
void Windows::expect_configure(std::string_view label, Entry& e) {
  if (e.awaiting_configure) return;
  e.awaiting_configure = true;
  const unsigned round = ++e.geometry_round;
  // The label is copied and looked up again, as the caller's string and the entry may be gone by
  // then. If round 1 is answered after 20 ms and round 2 starts at 400 ms, the first timer finds
  // round 2 and leaves it alone.
  after(std::chrono::milliseconds(500), [this, name = std::string(label), round] {
    Entry* late = entry(name);
    if (late && late->awaiting_configure && late->geometry_round == round) apply_deferred(*late);
  });
}

// Ends the wait, from on_configure or the timer. With the flag cleared a later maximize acts at
// once, and a wanted_size left behind would hold up the next wait.
void Windows::apply_deferred(Entry& e) {
  e.awaiting_configure = false;
  e.wanted_size.reset();
  if (e.deferred_min) {
    gtk_window_set_geometry_hints(e.window, nullptr, &*e.deferred_min, GDK_HINT_MIN_SIZE);
    e.deferred_min.reset();
  }
  if (std::exchange(e.deferred_maximize, false)) gtk_window_maximize(e.window);
}

Status Windows::set_zoom(std::string_view label, double factor) {
  return with_entry<Status>(label, [factor](Entry& e) {
    webkit_web_view_set_zoom_level(e.view, factor);
    return done();
  });
}

Status Windows::visuals_host(std::string_view label, std::string_view channel, bool on) {
  // The window just has to exist. A start replaces the running view, while an end acts on its own
  // channel alone, so a late end for `a` after a start for `b` leaves `b` running.
  return with_entry<Status>(label, [this, channel, on](Entry&) {
    if (on)
      visuals_host_.start(channel);
    else
      visuals_host_.end(channel);
    return done();
  });
}

Status Windows::create(std::string_view label) {
  // Checks and creation share one main-thread call, so two threads asking for the same label
  // cannot both pass the check.
  return on_main_thread([&]() -> Status {
    const main::WindowConfig* config = main::window_config(label);
    if (!config) return fail(fmt::format("no window is configured with label `{}`", label));
    if (find(label)) return fail(fmt::format("a window with label `{}` already exists", label));
    create(*config);
    return {};
  });
}

void Windows::exit(int code) {
  // A handler run by the main loop itself has depth 1, one run by a loop nested in that handler
  // depth 2.
  on_main_thread([this, code] {
    // The loop's end gives exit code 0; another code, or a dialog's own loop
    // that would hold the quit back until the dialog closes, ends at once.
    if (code != 0 || g_main_depth() > 1) std::exit(code);
    g_application_quit(G_APPLICATION(app_));
  });
}

void Windows::after(std::chrono::milliseconds delay, std::function<void()> work) {
  using Job = std::function<void()>;
  // The timeout sits on the default main context, so the work runs on the main thread whichever
  // thread asked. The delay must not be negative: the cast would turn -1 ms into about 49 days.
  g_timeout_add_full(
      G_PRIORITY_DEFAULT, static_cast<guint>(delay.count()),
      [](gpointer data) -> gboolean {
        (*static_cast<Job*>(data))();
        return G_SOURCE_REMOVE;
      },
      give_away(std::make_unique<Job>(std::move(work))), destroy_given<Job>);
}

// Returns once the work is done. On the main thread a nested loop keeps the windows answering
// meanwhile, so other handlers can run and even destroy windows before it returns; look entries up
// again afterwards. There the work must not throw, as an exception leaving a thread ends the
// process.
void Windows::run_off_main(std::function<void()> work) {
  if (!on_main_thread_now()) return work();
  g_autoptr(GMainLoop) loop = g_main_loop_new(nullptr, FALSE);
  std::thread worker([&work, loop] {
    work();
    g_main_context_invoke(nullptr, [](gpointer l) -> gboolean {
      g_main_loop_quit(static_cast<GMainLoop*>(l));
      return G_SOURCE_REMOVE;
    }, loop);
  });
  g_main_loop_run(loop);
  // Destroying a thread not yet joined would end the process, and the worker uses `work` and
  // `loop`, which live in this call.
  worker.join();
}

}  // namespace velmo::platform::gtk
