#pragma once
// A request to the media server as its header reads: which route it asks
// for, or the status that refuses it. The connection code reads the header
// from the socket and answers; these decide, over bytes and header fields
// alone.
#include <boost/beast/http/empty_body.hpp>
#include <boost/beast/http/message.hpp>
#include <boost/system/error_code.hpp>
#include <string_view>
#include <variant>

namespace velmo::media {

using Request = boost::beast::http::request<boost::beast::http::empty_body>;

// A header field's text as the standard library's view of the same bytes.
inline std::string_view as_std(boost::beast::string_view s) { return {s.data(), s.size()}; }

// "/{token}/{route}{rest}?{query}": the route's name, the rest of the path
// from its "/" on ("" when none) and the query after the first "?".
struct RouteCall {
  std::string_view route;
  std::string_view rest;
  std::string_view query;
  bool keep_alive = false;
};

// A status without content; the connection stays open only when
// `keep_alive`.
struct Refusal {
  unsigned status = 400;
  bool keep_alive = false;
};

using RequestCheck = std::variant<RouteCall, Refusal>;

// The status that answers a header that could not be read: 431 past the
// header limit, 400 for a malformed one; 0 when the connection just ends
// (closed, reset, timed out, stopped) and nothing is sent.
unsigned header_error_status(const boost::system::error_code& ec);

// Checks the Host header against `host`, the method (GET and HEAD only), that
// no body comes, and the token as the first path segment, compared in
// constant time.
RequestCheck check_request(const Request& request, bool has_body, std::string_view host, std::string_view token);

// A request read from bytes already received that end where the peer
// stopped sending, with the parser the server reads sockets with; `request`
// keeps the header fields `check` points into. A header that does not end
// reads as the peer closing mid-way.
RequestCheck read_request(std::string_view bytes, size_t max_header_bytes, std::string_view host,
                          std::string_view token, Request& request);

}  // namespace velmo::media
