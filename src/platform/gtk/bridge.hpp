#pragma once
// The command bridge between pages and the back end: a user script gives each
// page `__vel` (invoke, listen, emit, version, identifier); calls arrive as
// script messages with a reply, are checked for origin and permission, and are
// answered on the main thread with a JSON envelope {"ok":value} / {"err":"sentence"}.
#include <webkit2/webkit2.h>

#include <string>
#include <vector>

#include "main/dispatcher.hpp"
#include "desktop/event_sink.hpp"

namespace velmo::platform::gtk {

class Bridge {
 public:
  Bridge(main::Dispatcher& dispatcher, desktop::EventSink& events) : dispatcher_(dispatcher), events_(events) {}

  // Scripts that run in every page before its own scripts (the shim first).
  void add_user_script(std::string source) { scripts_.push_back(std::move(source)); }

  // Installs the scripts and the message handler in the view of window
  // `label`, and tells the dispatcher whenever its page is gone.
  void install(WebKitWebView* view, const std::string& label);

  // Script that delivers an event to a page's listeners.
  static std::string event_script(std::string_view event, std::string_view payload_json);

 private:
  struct Sender;
  struct PageWatch;
  static void page_gone(const PageWatch& watch);
  static gboolean on_message(WebKitUserContentManager*, JSCValue*, WebKitScriptMessageReply*, gpointer);
  void handle(const Sender& sender, JSCValue* message, WebKitScriptMessageReply* reply);
  command::CommandResult framework_command(const std::string& name, const std::string& args_text);

  main::Dispatcher& dispatcher_;
  desktop::EventSink& events_;
  std::vector<std::string> scripts_;
};

}  // namespace velmo::platform::gtk
