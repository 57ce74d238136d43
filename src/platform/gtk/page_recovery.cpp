/*
 * Reloads a web view whose process has died, unless the last reload was less than a minute ago,
 * and logs when the process stops or resumes answering. Both signal handlers share one Watch,
 * which belongs to the view.
 */
#include "platform/gtk/page_recovery.hpp"

#include <fmt/format.h>

#include <string>

#include "diag/diag_log.hpp"

namespace velmo::platform::gtk {

namespace {

constexpr gint64 kCrashLoopWindowUs = 60 * G_USEC_PER_SEC;

struct Watch {
  std::string label;
  gint64 last_reload_us = 0;
};

void on_process_ended(WebKitWebView* view, WebKitWebProcessTerminationReason reason, gpointer data) {
  // The program itself asked for this end, so the page is not brought back.
  if (reason == WEBKIT_WEB_PROCESS_TERMINATED_BY_API) return;
  auto* watch = static_cast<Watch*>(data);
  const char* why = reason == WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT ? "ran out of memory" : "crashed";
  const gint64 now = g_get_monotonic_time();
  // Zero means no reload yet. After a reload at 100 s, a crash at 130 s leaves the page closed,
  // while one at 170 s reloads it and starts a new minute.
  if (watch->last_reload_us != 0 && now - watch->last_reload_us < kCrashLoopWindowUs) {
    diag::write_diag_line(fmt::format("{} page: its web process {} again soon after a reload; left closed", watch->label, why));
    return;
  }
  diag::write_diag_line(fmt::format("{} page: its web process {}; loading the page again", watch->label, why));
  watch->last_reload_us = now;
  webkit_web_view_reload(view);
}

void on_responsiveness(WebKitWebView* view, GParamSpec*, gpointer data) {
  const auto* watch = static_cast<const Watch*>(data);
  diag::write_diag_line(fmt::format("{} page: its web process {}", watch->label,
                                    webkit_web_view_get_is_web_process_responsive(view) ? "answers again"
                                                                                        : "stopped answering"));
}

}  // namespace

void recover_crashed_page(WebKitWebView* view, const char* label) {
  auto* watch = new Watch{label};
  // The view frees the Watch. Call this once per view: setting the key again would free the Watch
  // that the first handlers still use.
  g_object_set_data_full(G_OBJECT(view), "velmo-page-recovery", watch,
                         [](gpointer p) { delete static_cast<Watch*>(p); });
  g_signal_connect(view, "web-process-terminated", G_CALLBACK(on_process_ended), watch);
  g_signal_connect(view, "notify::is-web-process-responsive", G_CALLBACK(on_responsiveness), watch);
}

}  // namespace velmo::platform::gtk
