/*
 * Turns the start of an answer into a status, an optional content length and, for bytes already in
 * hand, the body's offset. HttpHeadReader keeps the state between lines: the first goes to
 * status_of, later ones to content_length_of until a length is found, and a blank one ends the
 * header. read_http_head drives that reader, passing lines in order until it answers true or
 * fails.
 */
#include "netlib/http_head.hpp"

#include <fmt/format.h>
#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include "util/text.hpp"
#include "util/utf8.hpp"

namespace velmo::netlib {

namespace {

// "Content-Length: 123", the name in any case.
std::optional<uint64_t> content_length_of(std::string_view line) {
  constexpr std::string_view kName = "content-length:";
  if (line.size() < kName.size() || !equals_ascii_nocase(line.substr(0, kName.size()), kName)) return std::nullopt;
  const std::string_view value = trim_white_space(line.substr(kName.size()));
  // Nineteen digits are at most 9999999999999999999, below 2^64, so the sum needs no overflow
  // check.
  if (value.empty() || value.size() > 19) return std::nullopt;
  uint64_t n = 0;
  for (const char digit : value) {
    if (digit < '0' || digit > '9') return std::nullopt;
    n = n * 10 + static_cast<uint64_t>(digit - '0');
  }
  return n;
}

}  // namespace

std::string header_too_large() { return fmt::format("the answer's header is over {} KiB", kHeaderLimit / 1024); }

Result<bool> HttpHeadReader::take_line(std::string_view line) {
  if (line.size() > room_) return fail(header_too_large());
  if (!is_valid_utf8(line)) return fail(std::string(kNotUtf8));
  if (!status_read_) {
    status_read_ = true;
    head_.status = status_of(line);
    room_ -= line.size();
    // Even a blank first line is the status line: it gives status 0 and the header goes on.
    return false;
  }
  if (line.empty() || trim_white_space(line).empty()) return true;
  room_ -= line.size();
  // The first length that reads wins; one that doesn't leaves the field open to a later line.
  if (!head_.content_length) head_.content_length = content_length_of(line);
  return false;
}

Result<HttpHeadInBytes> read_http_head(std::string_view bytes) {
  HttpHeadReader reader;
  size_t at = 0;
  for (;;) {
    const size_t feed = bytes.find('\n', at);
    const size_t end = feed == std::string_view::npos ? bytes.size() : feed + 1;
    // The socket loop never reads a line past the room left.
    if (end - at > reader.room()) return fail(header_too_large());
    auto ended = reader.take_line(bytes.substr(at, end - at));
    // Once the bytes run out, the next line is "", which ends the header; empty input thus takes
    // two passes and gives status 0.
    at = end;
    if (!ended) return std::unexpected(ended.error());
    if (*ended) return HttpHeadInBytes{reader.head(), at};
  }
}

uint16_t status_of(std::string_view status_line) {
  const auto* bytes = reinterpret_cast<const uint8_t*>(status_line.data());
  const auto length = static_cast<int32_t>(status_line.size());
  // Walks the words; the second one is the status.
  int32_t at = 0;
  int word = 0;
  while (at < length) {
    int32_t next = at;
    UChar32 c;
    U8_NEXT(bytes, next, length, c);
    if (c >= 0 && u_isUWhiteSpace(c)) {
      at = next;
      continue;
    }
    const int32_t start = at;
    while (at < length) {
      next = at;
      U8_NEXT(bytes, next, length, c);
      if (c >= 0 && u_isUWhiteSpace(c)) break;
      at = next;
    }
    if (++word < 2) continue;
    std::string_view status = status_line.substr(static_cast<size_t>(start), static_cast<size_t>(at - start));
    if (status.starts_with('+')) status.remove_prefix(1);
    // Five digits keep value within 99999: "HTTP/1.0 +200 OK" gives 200, "HTTP/1.0 70000" gives 0.
    if (status.empty() || status.size() > 5) return 0;
    uint32_t value = 0;
    for (const char digit : status) {
      if (digit < '0' || digit > '9') return 0;
      value = value * 10 + static_cast<uint32_t>(digit - '0');
    }
    return value <= 65535 ? static_cast<uint16_t>(value) : 0;
  }
  return 0;
}

}  // namespace velmo::netlib
