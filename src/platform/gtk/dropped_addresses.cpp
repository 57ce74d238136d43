#include "platform/gtk/dropped_addresses.hpp"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <algorithm>
#include <string>
#include <string_view>

#include "main/dropped_addresses.hpp"

namespace velmo::platform::gtk {

namespace {

bool carries_addresses(GdkAtom target) {
  g_autofree char* name = gdk_atom_name(target);
  return name && (std::string_view(name) == "text/uri-list" || std::string_view(name) == "_NETSCAPE_URL");
}

// The web view reads the dropped data in its own "drag-data-received"
// handler, connected when the view is made; an emission hook runs before
// every handler. The data belongs to the toolkit, which frees it after the
// signal, so it is blanked where it lies rather than replaced.
gboolean filter_drop(GSignalInvocationHint*, guint n_values, const GValue* values, gpointer) {
  constexpr guint kSelectionData = 4;
  if (n_values <= kSelectionData || !WEBKIT_IS_WEB_VIEW(g_value_get_object(&values[0]))) return TRUE;
  auto* data = static_cast<GtkSelectionData*>(g_value_get_boxed(&values[kSelectionData]));
  if (!data || !carries_addresses(gtk_selection_data_get_target(data))) return TRUE;
  gint length = 0;
  auto* bytes = const_cast<guchar*>(gtk_selection_data_get_data_with_length(data, &length));
  if (!bytes || length <= 0) return TRUE;
  const std::string kept =
      main::only_local_file_addresses(std::string_view(reinterpret_cast<const char*>(bytes), size_t(length)));
  std::copy(kept.begin(), kept.end(), bytes);
  return TRUE;  // stays installed
}

}  // namespace

void keep_dropped_addresses_local() {
  static const gulong hook = g_signal_add_emission_hook(g_signal_lookup("drag-data-received", GTK_TYPE_WIDGET), 0,
                                                        filter_drop, nullptr, nullptr);
  (void)hook;
}

}  // namespace velmo::platform::gtk
