/*
 * Decides from a request's header whether it calls a route or is refused with a status.
 * check_request tests the fields in order and cuts the target into token, route, rest and query;
 * read_request runs Beast's parser over bytes in memory first and then applies the same check. The
 * views in a RouteCall point into the request's target, so the request must outlive them
 * unchanged.
 */
#include "media/http_request.hpp"

#include <boost/beast/http/error.hpp>
#include <boost/beast/http/parser.hpp>
#include <boost/asio/error.hpp>

namespace velmo::media {

namespace http = boost::beast::http;
namespace asio = boost::asio;

namespace {

// Collects the differences of all bytes without an early exit, so the time does not tell where the
// first mismatch is.
bool same_secret(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  unsigned char diff = 0;
  for (size_t i = 0; i < a.size(); ++i) diff |= static_cast<unsigned char>(a[i] ^ b[i]);
  return diff == 0;
}

}  // namespace

unsigned header_error_status(const boost::system::error_code& ec) {
  if (ec == http::error::header_limit || ec == http::error::buffer_overflow) return 431;
  if (ec == http::error::end_of_stream || ec == asio::error::eof || ec == asio::error::timed_out ||
      ec == asio::error::operation_aborted || ec == asio::error::connection_reset)
    return 0;
  return 400;
}

RequestCheck check_request(const Request& request, bool has_body, std::string_view host, std::string_view token) {
  const auto host_field = request.find(http::field::host);
  if (host_field == request.end() || as_std(host_field->value()) != host) return Refusal{403, false};
  if (request.method() != http::verb::get && request.method() != http::verb::head) return Refusal{405, false};
  // The body is never read, so the connection must close: its bytes would otherwise be parsed as
  // the next request.
  if (has_body) return Refusal{400, false};
  const bool keep_alive = request.keep_alive();

  const std::string_view target = as_std(request.target());
  const size_t question = target.find('?');
  const std::string_view query = question == std::string_view::npos ? "" : target.substr(question + 1);
  std::string_view path = target.substr(0, question);
  if (!path.starts_with('/')) return Refusal{400, false};
  path.remove_prefix(1);
  const size_t slash = path.find('/');
  if (slash == std::string_view::npos || !same_secret(path.substr(0, slash), token)) return Refusal{404, keep_alive};
  path.remove_prefix(slash + 1);
  const size_t end_of_name = path.find('/');
  // "/T/asset/%2Fa?x=1" with token T gives route "asset", rest "/%2Fa" and query "x=1"; nothing is
  // percent-decoded here.
  return RouteCall{.route = path.substr(0, end_of_name),
                   .rest = end_of_name == std::string_view::npos ? "" : path.substr(end_of_name),
                   .query = query,
                   .keep_alive = keep_alive};
}

RequestCheck read_request(std::string_view bytes, size_t max_header_bytes, std::string_view host,
                          std::string_view token, Request& request) {
  http::request_parser<http::empty_body> parser;
  parser.header_limit(std::uint32_t(max_header_bytes));
  boost::system::error_code ec;
  parser.put(asio::buffer(bytes.data(), bytes.size()), ec);
  // The bytes ended inside the header. None at all counts as a closed connection (status 0);
  // otherwise put_eof reports the cut-off message, which becomes 400.
  if (ec == http::error::need_more) {
    ec = {};
    if (bytes.empty()) ec = http::error::end_of_stream;
    else parser.put_eof(ec);
  }
  if (!ec && !parser.is_header_done()) ec = http::error::partial_message;
  if (ec) return Refusal{header_error_status(ec), false};
  const bool has_body = !parser.is_done();
  // Moved to the caller's object before the check, because the result's views must not point into
  // the local parser.
  request = parser.release();
  return check_request(request, has_body, host, token);
}

}  // namespace velmo::media
