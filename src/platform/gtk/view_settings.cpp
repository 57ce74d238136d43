#include "platform/gtk/view_settings.hpp"

#include <string_view>

namespace velmo::platform::gtk {

namespace {

// Turns on one of WebKit's switchable features by its name; a WebKit
// without it goes on as it is.
void enable_feature(WebKitSettings* settings, std::string_view identifier) {
  g_autoptr(WebKitFeatureList) features = webkit_settings_get_all_features();
  for (gsize i = 0; i < webkit_feature_list_get_length(features); ++i) {
    WebKitFeature* feature = webkit_feature_list_get(features, i);
    if (identifier == webkit_feature_get_identifier(feature)) webkit_settings_set_feature_enabled(settings, feature, TRUE);
  }
}

}  // namespace

void set_up_drawing(WebKitSettings* settings, main::WebDrawing drawing) {
  // On a graphics card WebKit's own policy stands; in software, compositing
  // GL costs far more than plain drawing.
  if (drawing == main::WebDrawing::software)
    webkit_settings_set_hardware_acceleration_policy(settings, WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
  webkit_settings_set_enable_webgl(settings, TRUE);
  // The visual presets draw with WebGL in a worker, so no wait of WebKit for
  // the GL driver holds the page.
  enable_feature(settings, "AllowWebGLInWorkers");
  if (g_getenv("VELMO_PAGE_CONSOLE")) webkit_settings_set_enable_write_console_messages_to_stdout(settings, TRUE);
}

}  // namespace velmo::platform::gtk
