#pragma once

namespace velmo::platform::gtk {

// Addresses dropped on any web view of the program reach it only when they
// are local files (main::local_file_addresses): the web view would open any
// other address itself, and run a javascript: one inside the page without a
// navigation decision. Installed once, before the first view takes a drop.
void keep_dropped_addresses_local();

}  // namespace velmo::platform::gtk
