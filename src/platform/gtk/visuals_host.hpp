#pragma once
// The hidden web view the visual presets draw in for the player's page. It
// has a web process of its own: a preset's frame that would keep the
// software GL driver busy for minutes cannot be cut short inside a process,
// but ending the process ends it. The page and this view talk over a
// broadcast channel the page names; the view shows nothing itself.
#include <webkit2/webkit2.h>

#include <string>
#include <string_view>

#include "main/web_drawing.hpp"

namespace velmo::platform::gtk {

class VisualsHost {
 public:
  VisualsHost(WebKitWebContext* context, main::WebDrawing drawing) : context_(context), drawing_(drawing) {}
  ~VisualsHost() { end(); }
  VisualsHost(const VisualsHost&) = delete;
  VisualsHost& operator=(const VisualsHost&) = delete;

  // Loads the drawing page for `channel`, ending the view before.
  void start(std::string_view channel);
  // Ends the view of `channel` with its web process; another channel's view
  // is left as it is.
  void end(std::string_view channel);
  // Ends the view, whatever its channel.
  void end();

 private:

  WebKitWebContext* context_;
  main::WebDrawing drawing_;
  WebKitWebView* view_ = nullptr;
  std::string channel_;
};

}  // namespace velmo::platform::gtk
