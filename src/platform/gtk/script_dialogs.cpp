/*
 * Answers a view's script dialogs from inside the signal, so WebKit shows none, and logs each
 * message under the page's label.
 */
#include "platform/gtk/script_dialogs.hpp"

#include <fmt/format.h>

#include <string>

#include "diag/diag_log.hpp"

namespace velmo::platform::gtk {

namespace {

const char* kind_name(WebKitScriptDialogType type) {
  switch (type) {
    case WEBKIT_SCRIPT_DIALOG_ALERT:
      return "alert";
    case WEBKIT_SCRIPT_DIALOG_CONFIRM:
      return "question";
    case WEBKIT_SCRIPT_DIALOG_PROMPT:
      return "prompt";
    case WEBKIT_SCRIPT_DIALOG_BEFORE_UNLOAD_CONFIRM:
      return "leave-page question";
  }
  return "dialog";
}

gboolean on_script_dialog(WebKitWebView*, WebKitScriptDialog* dialog, gpointer data) {
  const auto* label = static_cast<const std::string*>(data);
  const WebKitScriptDialogType type = webkit_script_dialog_get_dialog_type(dialog);
  diag::write_diag_line(fmt::format("{} page: script {} answered without showing it: {}", *label, kind_name(type),
                                    webkit_script_dialog_get_message(dialog)));
  // Both kinds are answered through the same setter but in opposite ways: no to a question, yes to
  // leaving the page. An alert has no answer to set.
  if (type == WEBKIT_SCRIPT_DIALOG_CONFIRM) webkit_script_dialog_confirm_set_confirmed(dialog, FALSE);
  if (type == WEBKIT_SCRIPT_DIALOG_BEFORE_UNLOAD_CONFIRM) webkit_script_dialog_confirm_set_confirmed(dialog, TRUE);
  // A prompt left without text answers null, as when it is cancelled.
  return TRUE;
}

}  // namespace

void answer_script_dialogs(WebKitWebView* view, const char* label) {
  // The handler runs long after this function returns, so it gets a copy of the label, which the
  // view owns and frees. Call this once per view, as a second call would free the copy the first
  // handler still reads.
  auto* name = new std::string(label);
  g_object_set_data_full(G_OBJECT(view), "velmo-script-dialogs", name,
                         [](gpointer p) { delete static_cast<std::string*>(p); });
  g_signal_connect(view, "script-dialog", G_CALLBACK(on_script_dialog), name);
}

}  // namespace velmo::platform::gtk
