#pragma once
#include <webkit2/webkit2.h>

#include "pages/page_assets.hpp"

namespace velmo::platform::gtk {

// Serves the embedded front end under vel://localhost/ to the context's views.
void register_page_scheme(WebKitWebContext* context, const pages::PageAssets& assets);

}  // namespace velmo::platform::gtk
