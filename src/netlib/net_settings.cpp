/*
 * Reads and writes the two small JSON files of the client, its settings and its unsent play
 * reports, and makes new identities. Reading goes through field tables after a check of the
 * encoding; writing is done by hand with `fmt`, so that the layout is fixed, and only the strings
 * pass through the JSON library for escaping.
 */
#include "netlib/net_settings.hpp"

#include <fmt/format.h>
#include <sodium.h>

#include <nlohmann/json.hpp>
#include <random>

#include "netlib/json_reader.hpp"
#include "util/utf8.hpp"

namespace velmo::netlib {

namespace {

// "token" alone may be absent; a parent without an address, port or name fails the read.
const JsonRecord<Parent>& parent_record() {
  static const JsonRecord<Parent> record{"struct Parent",
                                         {text_field("ip", &Parent::ip), integer_field("port", &Parent::port),
                                          text_field("name", &Parent::name),
                                          text_field("token", &Parent::token, false)}};
  return record;
}

const JsonRecord<Cfg>& cfg_record() {
  static const JsonRecord<Cfg> record{"struct Cfg",
                                      {text_field("mode", &Cfg::mode, false),
                                       optional_record_field("parent", &Cfg::parent, parent_record()),
                                       integer_field("cache_mb", &Cfg::cache_mb, false),
                                       text_field("my_id", &Cfg::my_id, false)}};
  return record;
}

// With the object form off, a report is read only as [path, ts], the shape `play_queue_text`
// writes.
const JsonRecord<QueuedPlay>& queued_play_record() {
  static const JsonRecord<QueuedPlay> record{
      .name = "struct QueuedPlay",
      .fields = {text_field("path", &QueuedPlay::path), integer_field("ts", &QueuedPlay::ts)},
      .object_form = false};
  return record;
}

// Quotation mark, backslash and control characters escaped (\b \f \n \r \t,
// the rest as \u00xx); every other character as its UTF-8 bytes.
std::string quoted(const std::string& text) {
  // The -1 keeps the output on one line and `false` leaves non-ASCII characters unescaped. With
  // `replace`, invalid UTF-8 becomes U+FFFD; the default handler would throw.
  return nlohmann::json(text).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace

Result<Cfg> read_cfg(std::string_view text) {
  if (!is_valid_utf8(text)) return fail("stream did not contain valid UTF-8");
  return read_json_record(text, cfg_record());
}

std::string cfg_text(const Cfg& cfg) {
  // Stands as a bare JSON null when no server is joined, hence no quotes around {} for it below.
  std::string parent = "null";
  if (const auto& p = cfg.parent)
    parent = fmt::format("{{\n    \"ip\": {},\n    \"port\": {},\n    \"name\": {},\n    \"token\": {}\n  }}",
                         quoted(p->ip), p->port, quoted(p->name), quoted(p->token));
  return fmt::format("{{\n  \"mode\": {},\n  \"parent\": {},\n  \"cache_mb\": {},\n  \"my_id\": {}\n}}",
                     quoted(cfg.mode), parent, cfg.cache_mb, quoted(cfg.my_id));
}

Result<std::vector<QueuedPlay>> read_play_queue(std::string_view text) {
  if (!is_valid_utf8(text)) return fail("stream did not contain valid UTF-8");
  return read_json_list(text, queued_play_record());
}

std::string play_queue_text(const std::vector<QueuedPlay>& queue) {
  std::string out = "[";
  for (const auto& play : queue) {
    // Only the opening bracket is there before the first report, so the comma starts with the
    // second: [["a",5],["b",6]].
    if (out.size() > 1) out += ',';
    out += fmt::format("[{},{}]", quoted(play.path), play.ts);
  }
  return out + "]";
}

std::string new_identity() {
  uint64_t bits = 0;
  // A negative result is failure; 1 only means that the library was already set up.
  if (sodium_init() >= 0) {
    randombytes_buf(&bits, sizeof bits);
  } else {
    std::random_device device;
    // Each draw gives 32 bits, so two fill the upper and lower halves.
    bits = (uint64_t{device()} << 32) | device();
  }
  // Padded with zeros to a constant 16 digits: 255 gives 00000000000000ff.
  return fmt::format("{:016x}", bits);
}

}  // namespace velmo::netlib
