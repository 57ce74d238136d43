#include "platform/gtk/dropped_files.hpp"

#include <gtk/gtk.h>

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "diag/diag_log.hpp"
#include "main/dropped_addresses.hpp"
#include "platform/gtk/owned.hpp"
#include "shell/dropped_files.hpp"
#include "util/detached_thread.hpp"
#include "util/json.hpp"

namespace velmo::platform::gtk {

namespace {

using Paths = std::vector<std::string>;

// The local paths of a drag ride on its own drag context, so that they die
// with it and never reach a later drop.
constexpr const char* kDroppedPathsKey = "vel-dropped-paths";

// Far above the address list of any selection a user drags; a longer one is
// not read.
constexpr gint kMaxAddressList = 8 << 20;

bool is_uri_list(GdkAtom target) {
  g_autofree char* name = gdk_atom_name(target);
  return name && std::string_view(name) == "text/uri-list";
}

// Runs before the web view reads the dropped data (an emission hook runs
// before every handler); the data is the toolkit's and is only read here.
gboolean note_dropped_paths(GSignalInvocationHint*, guint n_values, const GValue* values, gpointer) {
  constexpr guint kContext = 1;
  constexpr guint kSelectionData = 4;
  if (n_values <= kSelectionData || !WEBKIT_IS_WEB_VIEW(g_value_get_object(&values[0]))) return TRUE;
  auto* context = g_value_get_object(&values[kContext]);
  auto* data = static_cast<GtkSelectionData*>(g_value_get_boxed(&values[kSelectionData]));
  if (!GDK_IS_DRAG_CONTEXT(context) || !data || !is_uri_list(gtk_selection_data_get_target(data))) return TRUE;
  gint length = 0;
  const guchar* bytes = gtk_selection_data_get_data_with_length(data, &length);
  auto paths = std::make_unique<Paths>();
  if (bytes && length > 0 && length <= kMaxAddressList)
    *paths = main::local_file_paths(std::string_view(reinterpret_cast<const char*>(bytes), size_t(length)));
  g_object_set_data_full(G_OBJECT(context), kDroppedPathsKey, give_away(std::move(paths)), destroy_given<Paths>);
  return TRUE;  // stays installed
}

struct DropTarget {
  desktop::EventSink* events;
};

// The web view goes on with its own drop, which the page sees as a drop
// without files. A folder may be large: it is walked on a thread of its own.
gboolean on_drop(GtkWidget* view, GdkDragContext* context, gint x, gint y, guint, gpointer data) {
  const auto* paths = static_cast<const Paths*>(g_object_get_data(G_OBJECT(context), kDroppedPathsKey));
  if (!paths || paths->empty()) return FALSE;
  const double zoom = webkit_web_view_get_zoom_level(WEBKIT_WEB_VIEW(view));
  Json point{{"x", x / zoom}, {"y", y / zoom}};
  auto* events = static_cast<DropTarget*>(data)->events;
  auto send = [events, paths = *paths, point = std::move(point)]() mutable {
    point.update(shell::dropped_files_answer(shell::sort_dropped_files(paths)));
    events->emit_to_all("vel-files-dropped", to_json_text(point));
  };
  if (auto started = start_detached(std::move(send)); !started)
    diag::write_diag_line("dropped files not taken: " + started.error());
  return FALSE;
}

}  // namespace

void send_dropped_files(WebKitWebView* view, desktop::EventSink& events) {
  static const gulong hook = g_signal_add_emission_hook(g_signal_lookup("drag-data-received", GTK_TYPE_WIDGET), 0,
                                                        note_dropped_paths, nullptr, nullptr);
  (void)hook;
  g_signal_connect_data(view, "drag-drop", G_CALLBACK(on_drop), give_away(std::make_unique<DropTarget>(&events)),
                        destroy_given_with_closure<DropTarget>, GConnectFlags{});
}

}  // namespace velmo::platform::gtk
