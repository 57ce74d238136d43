#pragma once
#include "desktop/opener.hpp"

namespace velmo::platform::gtk {

// GIO's default-handler launch: the desktop picks the file manager or browser.
class DesktopOpener : public desktop::Opener {
 public:
  Status open_uri(std::string_view uri) override;
};

}  // namespace velmo::platform::gtk
