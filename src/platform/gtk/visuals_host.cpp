#include "platform/gtk/visuals_host.hpp"

#include <fmt/format.h>

#include "diag/diag_log.hpp"
#include "main/app_config.hpp"
#include "platform/gtk/view_settings.hpp"

namespace velmo::platform::gtk {

namespace {

constexpr std::string_view kHostPage = "visuals-host.html";

// The view loads its own page and nothing else: no link, script or redirect
// takes it anywhere, and it opens no window.
gboolean keep_own_page(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type, gpointer address) {
  if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) return FALSE;
  if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) {
    auto* action = webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    if (uri && std::string_view(uri) == static_cast<const char*>(address)) return FALSE;
  }
  webkit_policy_decision_ignore(decision);
  return TRUE;
}

}  // namespace

void VisualsHost::start(std::string_view channel) {
  end();
  // Its own process: a view related to none and made in the shared context.
  view_ = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context_, nullptr));
  g_object_ref_sink(view_);
  channel_ = channel;
  WebKitSettings* settings = webkit_web_view_get_settings(view_);
  set_up_drawing(settings, drawing_);
  webkit_settings_set_javascript_can_open_windows_automatically(settings, FALSE);
  const std::string address = fmt::format("{}/{}#{}", main::kPageOrigin, kHostPage, channel);
  g_object_set_data_full(G_OBJECT(view_), "vel-own-page", g_strdup(address.c_str()), g_free);
  g_signal_connect(view_, "decide-policy", G_CALLBACK(keep_own_page), g_object_get_data(G_OBJECT(view_), "vel-own-page"));
  g_signal_connect(view_, "create", G_CALLBACK(+[](WebKitWebView*, WebKitNavigationAction*, gpointer) -> GtkWidget* {
                     return nullptr;
                   }),
                   nullptr);
  webkit_web_view_load_uri(view_, address.c_str());
  diag::write_diag_line(fmt::format("visuals host: started for {}", channel));
}

void VisualsHost::end(std::string_view channel) {
  if (view_ && channel == channel_) end();
}

void VisualsHost::end() {
  if (!view_) return;
  // Ending the process ends the GL driver's work in it; the view alone
  // would leave that process drawing until the frame was done.
  webkit_web_view_terminate_web_process(view_);
  g_object_unref(view_);
  view_ = nullptr;
  diag::write_diag_line(fmt::format("visuals host: ended for {}", channel_));
  channel_.clear();
}

}  // namespace velmo::platform::gtk
