#include "platform/gtk/page_menu.hpp"

#include <vector>

namespace velmo::platform::gtk {

namespace {

bool is_editing_action(WebKitContextMenuAction action) {
  switch (action) {
    case WEBKIT_CONTEXT_MENU_ACTION_CUT:
    case WEBKIT_CONTEXT_MENU_ACTION_COPY:
    case WEBKIT_CONTEXT_MENU_ACTION_PASTE:
    case WEBKIT_CONTEXT_MENU_ACTION_PASTE_AS_PLAIN_TEXT:
    case WEBKIT_CONTEXT_MENU_ACTION_DELETE:
    case WEBKIT_CONTEXT_MENU_ACTION_SELECT_ALL:
      return true;
    default:
      return false;
  }
}

// Drops every item but the editing ones, and the separators that would then
// begin or end the menu or follow one another. True when anything is left.
bool keep_editing_items(WebKitContextMenu* menu) {
  std::vector<WebKitContextMenuItem*> doomed;
  WebKitContextMenuItem* pending_separator = nullptr;
  bool kept_any = false;
  for (GList* entry = webkit_context_menu_get_items(menu); entry; entry = entry->next) {
    auto* item = WEBKIT_CONTEXT_MENU_ITEM(entry->data);
    if (webkit_context_menu_item_is_separator(item)) {
      if (!kept_any || pending_separator) {
        doomed.push_back(item);
      } else {
        pending_separator = item;
      }
    } else if (is_editing_action(webkit_context_menu_item_get_stock_action(item))) {
      kept_any = true;
      pending_separator = nullptr;
    } else {
      doomed.push_back(item);
    }
  }
  if (pending_separator) doomed.push_back(pending_separator);
  for (auto* item : doomed) webkit_context_menu_remove(menu, item);
  return kept_any;
}

gboolean on_context_menu(WebKitWebView*, WebKitContextMenu* menu, GdkEvent*, WebKitHitTestResult* hit, gpointer) {
  // True stops the menu from showing.
  if (!webkit_hit_test_result_context_is_editable(hit)) return TRUE;
  return !keep_editing_items(menu);
}

}  // namespace

void keep_only_editing_menus(WebKitWebView* view) {
  g_signal_connect(view, "context-menu", G_CALLBACK(on_context_menu), nullptr);
}

}  // namespace velmo::platform::gtk
