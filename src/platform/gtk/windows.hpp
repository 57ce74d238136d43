#pragma once
// The program's windows: one GtkWindow holding one WebKitWebView each, found
// by label. Every call here happens on the main thread.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <map>
#include <string>

#include "main/app_config.hpp"
#include "platform/event_sink.hpp"
#include "platform/gtk/bridge.hpp"

namespace velmo::platform::gtk {

class Windows : public EventSink {
 public:
  Windows(GtkApplication* app, WebKitWebContext* context) : app_(app), context_(context) {}
  void set_bridge(Bridge* bridge) { bridge_ = bridge; }

  // Creates the window of `config` with its page loading. A window that is
  // not visible at start is still mapped (see prepare_hidden_start).
  GtkWindow* create(const main::WindowConfig& config);

  GtkWindow* find(std::string_view label) const;
  WebKitWebView* view(std::string_view label) const;

  // Shows and focuses "main" and destroys "splash".
  void hand_over_to_main();

  void emit_to_all(std::string_view event, std::string_view payload_json) override;

 private:
  struct Entry {
    GtkWindow* window;
    WebKitWebView* view;
  };
  static void prepare_hidden_start(GtkWindow* window);
  static void reveal(GtkWindow* window);
  WebKitWebView* make_view(const main::WindowConfig& config);

  GtkApplication* app_;
  WebKitWebContext* context_;
  Bridge* bridge_ = nullptr;
  std::map<std::string, Entry, std::less<>> windows_;
};

}  // namespace velmo::platform::gtk
