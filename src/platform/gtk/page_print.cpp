#include "platform/gtk/page_print.hpp"

#include <fmt/format.h>

#include <string>

#include "diag/diag_log.hpp"
#include "platform/gtk/windows.hpp"

namespace velmo::platform::gtk {

namespace {

// Set on a window while its print dialog is open: a second Ctrl+P, queued
// before the dialog took the keys, opens no second one.
constexpr const char* kPrintingKey = "vel-printing";

void on_print_failed(WebKitPrintOperation*, GError* error, gpointer window) {
  diag::write_diag_line(fmt::format("{} window: printing failed: {}", label_of(window), error->message));
}

// The dialog runs until the user prints or cancels; the window and its view
// stay alive meanwhile, whatever the main loop does in between.
void run_print_dialog(GtkWindow* window, WebKitWebView* view) {
  if (g_object_get_data(G_OBJECT(window), kPrintingKey)) return;
  g_object_set_data(G_OBJECT(window), kPrintingKey, window);
  g_object_ref(window);
  g_object_ref(view);
  WebKitPrintOperation* operation = webkit_print_operation_new(view);
  // Printing goes on after the dialog; the window may be gone by its end.
  g_signal_connect_object(operation, "failed", G_CALLBACK(on_print_failed), window, GConnectFlags(0));
  diag::write_diag_line(fmt::format("{} window opened the print dialog", label_of(window)));
  const WebKitPrintOperationResponse response = webkit_print_operation_run_dialog(operation, window);
  diag::write_diag_line(fmt::format("{} window's print dialog closed: {}", label_of(window),
                                    response == WEBKIT_PRINT_OPERATION_RESPONSE_PRINT ? "printing" : "cancelled"));
  g_object_unref(operation);
  g_object_set_data(G_OBJECT(window), kPrintingKey, nullptr);
  g_object_unref(view);
  g_object_unref(window);
}

// Seen by the window before its web view: the page never gets the key.
gboolean on_key_press(GtkWidget* window, GdkEventKey* event, gpointer view) {
  constexpr auto kModifiers = GDK_CONTROL_MASK | GDK_SHIFT_MASK | GDK_MOD1_MASK | GDK_SUPER_MASK | GDK_META_MASK;
  if ((event->state & kModifiers) != GDK_CONTROL_MASK || gdk_keyval_to_lower(event->keyval) != GDK_KEY_p) return FALSE;
  run_print_dialog(GTK_WINDOW(window), WEBKIT_WEB_VIEW(view));
  return TRUE;
}

}  // namespace

void refuse_script_printing(WebKitWebView* view) {
  g_signal_connect(view, "print", G_CALLBACK(+[](WebKitWebView*, WebKitPrintOperation*, gpointer) -> gboolean {
                     return TRUE;
                   }),
                   nullptr);
}

void print_on_ctrl_p(GtkWindow* window, WebKitWebView* view) {
  g_signal_connect(window, "key-press-event", G_CALLBACK(on_key_press), view);
}

}  // namespace velmo::platform::gtk
