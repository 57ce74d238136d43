#pragma once
// Where a window's view may go: each window shows only its own page. A link
// dropped on a window, a page's script or a click on a link to another of
// the program's pages must never replace the player (or any page) with
// something else, and about:blank is no page of ours either.
#include <string>
#include <string_view>

namespace velmo::main {

// `own`: the window's page address; `shown`: the address the view shows,
// empty until its page first arrived; `target`: where it is asked to go;
// `reload`: the view itself reloads (a crashed page is brought back so).
// Allowed: the first load of the page, a reload of it, and a move to a
// fragment of the page it shows.
bool may_navigate(std::string_view own, std::string_view shown, std::string_view target, bool reload);

// A refused address as the log names it: without its query or fragment (a
// link may carry a token there) and cut to a short head, with its length,
// when it is long (a data: address carries a whole file).
std::string address_for_log(std::string_view address);

}  // namespace velmo::main
