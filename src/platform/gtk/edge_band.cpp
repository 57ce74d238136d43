// A frameless window has no borders for the desktop to resize it by, so a
// thin band along its edges does that job: over the band the pointer shows
// the resize cursor, and a press there hands the resize to the desktop.
#include <array>

#include "platform/gtk/windows.hpp"

namespace velmo::platform::gtk {

namespace {

constexpr int kBand = 6;     // logical pixels along each edge
constexpr int kCorner = 16;  // how far a corner reaches along its two edges
constexpr int kNoEdge = -1;

// The edge under (x, y) of a view `width` x `height`, or kNoEdge.
int edge_at(double x, double y, int width, int height) {
  const bool left = x < kBand, right = x >= width - kBand;
  const bool top = y < kBand, bottom = y >= height - kBand;
  if (!left && !right && !top && !bottom) return kNoEdge;
  const bool near_left = x < kCorner, near_right = x >= width - kCorner;
  const bool near_top = y < kCorner, near_bottom = y >= height - kCorner;
  if ((top && near_left) || (left && near_top)) return GDK_WINDOW_EDGE_NORTH_WEST;
  if ((top && near_right) || (right && near_top)) return GDK_WINDOW_EDGE_NORTH_EAST;
  if ((bottom && near_left) || (left && near_bottom)) return GDK_WINDOW_EDGE_SOUTH_WEST;
  if ((bottom && near_right) || (right && near_bottom)) return GDK_WINDOW_EDGE_SOUTH_EAST;
  if (top) return GDK_WINDOW_EDGE_NORTH;
  if (bottom) return GDK_WINDOW_EDGE_SOUTH;
  return left ? GDK_WINDOW_EDGE_WEST : GDK_WINDOW_EDGE_EAST;
}

const char* cursor_name(int edge) {
  static constexpr std::array<const char*, 8> kNames = {"nw-resize", "n-resize",  "ne-resize", "w-resize",
                                                        "e-resize",  "sw-resize", "s-resize",  "se-resize"};
  return kNames[static_cast<size_t>(edge)];
}

}  // namespace

void Windows::install_edge_band(WebKitWebView* view) {
  // Connected before the web view's own handlers, so what happens on the band
  // never reaches the page.
  g_signal_connect(view, "motion-notify-event", G_CALLBACK(on_band_motion), this);
  g_signal_connect(view, "leave-notify-event", G_CALLBACK(on_band_leave), this);
  g_signal_connect(view, "button-press-event", G_CALLBACK(on_band_press), this);
}

// The window whose band is live under this view: resizable, neither
// maximized nor full screen, and shown.
Windows::Entry* Windows::band_owner(GtkWidget* view) {
  auto* label = static_cast<const char*>(g_object_get_data(G_OBJECT(view), kLabelKey));
  Entry* e = label ? entry(label) : nullptr;
  if (!e) return nullptr;
  if (!e->resizable || maximized_or_fullscreen(e->window) ||
      in_hidden_start(e->window)) {
    show_edge(view, *e, kNoEdge);
    return nullptr;
  }
  return e;
}

// Shows the resize cursor of `edge`, or gives the page back its own cursor.
void Windows::show_edge(GtkWidget* view, Entry& e, int edge) {
  GdkWindow* gdk = gtk_widget_get_window(view);
  if (edge == e.edge || !gdk) return;
  if (e.edge == kNoEdge) {
    if (GdkCursor* page = gdk_window_get_cursor(gdk)) e.page_cursor = adopt(GDK_CURSOR(g_object_ref(page)));
  }
  if (edge == kNoEdge) {
    gdk_window_set_cursor(gdk, e.page_cursor.get());
    e.page_cursor.reset();
  } else {
    g_autoptr(GdkCursor) cursor = gdk_cursor_new_from_name(gdk_window_get_display(gdk), cursor_name(edge));
    gdk_window_set_cursor(gdk, cursor);
  }
  e.edge = edge;
}

gboolean Windows::on_band_motion(GtkWidget* view, GdkEventMotion* event, gpointer self) {
  Entry* e = static_cast<Windows*>(self)->band_owner(view);
  if (!e) return FALSE;
  const int edge = edge_at(event->x, event->y, gtk_widget_get_allocated_width(view),
                           gtk_widget_get_allocated_height(view));
  show_edge(view, *e, edge);
  return edge != kNoEdge;
}

gboolean Windows::on_band_leave(GtkWidget* view, GdkEventCrossing*, gpointer self) {
  if (Entry* e = static_cast<Windows*>(self)->band_owner(view)) show_edge(view, *e, kNoEdge);
  return FALSE;
}

gboolean Windows::on_band_press(GtkWidget* view, GdkEventButton* event, gpointer self) {
  Entry* e = static_cast<Windows*>(self)->band_owner(view);
  if (!e || event->type != GDK_BUTTON_PRESS || event->button != GDK_BUTTON_PRIMARY) return FALSE;
  const int edge = edge_at(event->x, event->y, gtk_widget_get_allocated_width(view),
                           gtk_widget_get_allocated_height(view));
  if (edge == kNoEdge) return FALSE;
  show_edge(view, *e, kNoEdge);
  gtk_window_begin_resize_drag(e->window, GdkWindowEdge(edge), int(event->button), int(event->x_root),
                               int(event->y_root), event->time);
  return TRUE;
}

}  // namespace velmo::platform::gtk
