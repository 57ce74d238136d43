#pragma once
// What of an address list dropped on a window the web view may see. The web
// view opens a dropped address itself when the page does not take the drop,
// and runs a javascript: address inside the page, with every command,
// without any navigation decision. Only local files pass: songs and skins
// dragged from a file manager, which the player's page takes as paths.
#include <string>
#include <string_view>
#include <vector>

namespace velmo::main {

// `uri_list`: a text/uri-list (or a _NETSCAPE_URL: the address, then its
// title) as dropped. Gives it with every line that is not a file: address
// (comments, titles and every other address) blanked out, and with the same
// length, so that it can be written over the dropped data in place; readers
// of address lists skip blank lines.
std::string only_local_file_addresses(std::string_view uri_list);

// The paths of the files of this computer in a dropped text/uri-list, in its
// order: "file:///..." and "file://localhost/..." addresses, percent-decoded.
// Every other line (another computer's files, other schemes, comments,
// malformed escapes, a NUL in the name) is left out.
std::vector<std::string> local_file_paths(std::string_view uri_list);

}  // namespace velmo::main
