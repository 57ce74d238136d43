/*
 * Writes a listing as JSON by appending to a single string. The key literals in dump_to_json carry
 * their own commas, colons and brackets, and the helpers append just the value that follows, so
 * the literals' order alone keeps the text well formed. Text values pass through append_text for
 * quoting and escaping, floating-point ones through append_listing_number.
 */
#include "djlib/dump_json.hpp"

#include <charconv>
#include <cmath>
#include <cstdlib>

#include "util/huge_pages.hpp"

namespace velmo::djlib {

namespace {

// Copies runs of plain bytes in one piece and stops just at those JSON wants escaped. Bytes from
// 0x80 up count as plain, so UTF-8 sequences go through unchanged and are not checked here.
void append_text(std::string& out, std::string_view text) {
  constexpr char kHex[] = "0123456789abcdef";
  out += '"';
  size_t plain = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c >= 0x20 && c != '"' && c != '\\') continue;
    out.append(text.substr(plain, i - plain));
    // The next run starts behind the escaped byte; the append after the loop writes the last run,
    // which may be empty.
    plain = i + 1;
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\b': out += "\\b"; break;
      case '\t': out += "\\t"; break;
      case '\n': out += "\\n"; break;
      case '\f': out += "\\f"; break;
      case '\r': out += "\\r"; break;
      default:
        out += "\\u00";
        out += kHex[c >> 4];
        out += kHex[c & 0xf];
    }
  }
  out.append(text.substr(plain));
  out += '"';
}

template <typename Integer>
void append_integer(std::string& out, Integer value) {
  // The longest 64-bit value takes 20 characters with its sign, so to_chars cannot run out of
  // room.
  char buffer[24];
  const auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
  out.append(buffer, end);
}

void append_bool(std::string& out, bool value) { out += value ? "true" : "false"; }

}  // namespace

void append_listing_number(std::string& out, double value) {
  // JSON has no spelling for NaN or the infinities.
  if (!std::isfinite(value)) {
    out += "null";
    return;
  }
  // The shortest digits that read back the same, as d[.ddd]e±xx.
  char buffer[40];
  const auto end = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific).ptr;
  std::string_view text(buffer, end);
  if (text.front() == '-') {
    out += '-';
    text.remove_prefix(1);
  }
  const auto e_at = text.find('e');
  // atoi accepts the leading "+" of "+02", which std::from_chars would refuse.
  const int exponent = std::atoi(std::string(text.substr(e_at + 1)).c_str());
  std::string digits(text.substr(0, 1));
  // Drops the point: "1.285e+02" leaves the digits "1285" and exponent 2. With a single digit, as
  // in "5e+00", the "e" is at 1 and there is no fraction to take.
  if (e_at > 1) digits.append(text.substr(2, e_at - 2));
  if (exponent < -5 || exponent > 15) {
    out += digits[0];
    if (digits.size() > 1) {
      out += '.';
      out.append(digits, 1);
    }
    out += exponent < 0 ? "e-" : "e+";
    append_integer(out, std::abs(exponent));
    return;
  }
  if (exponent < 0) {
    out += "0.";
    // 1.5e-03 gets two zeros after the point and becomes "0.0015".
    out.append(static_cast<size_t>(-exponent - 1), '0');
    out += digits;
    return;
  }
  // Digits before the point. With exponent 2 that is 3: "1285" splits into "128.5", while "12" is
  // padded to "120.0". Zero comes out as "0.0".
  const auto whole = static_cast<size_t>(exponent) + 1;
  if (digits.size() <= whole) {
    out += digits;
    out.append(whole - digits.size(), '0');
    out += ".0";
  } else {
    out.append(digits, 0, whole);
    out += '.';
    out.append(digits, whole);
  }
}

std::string dump_to_json(const records::Dump& dump) {
  std::string out;
  // Room for a typical row of some 240 bytes each, so the text seldom regrows;
  // a large answer is written into fresh pages, faulted in 2 MiB at a time.
  out.reserve(256 + dump.tracks.size() * 240);
  // Must follow the reserve, which settles the buffer's address, and precede the writing.
  prefer_huge_pages(out.data(), out.capacity());
  const auto text = [&out](std::string_view key, std::string_view value) {
    out += key;
    append_text(out, value);
  };
  const auto number = [&out](std::string_view key, double value) {
    out += key;
    append_listing_number(out, value);
  };
  out += "{\"found\":";
  append_bool(out, dump.found);
  text(",\"db\":", dump.db);
  text(",\"root\":", dump.root);
  text(",\"otf\":", dump.otf);
  text(",\"error\":", dump.error);
  out += ",\"tracks\":[";
  for (const auto& row : dump.tracks) {
    // Rows lie side by side in memory, so the address tells the first one, which takes no comma.
    if (&row != dump.tracks.data()) out += ',';
    text("{\"p\":", row.path);
    text(",\"t\":", row.title);
    text(",\"a\":", row.artist);
    text(",\"al\":", row.album);
    text(",\"g\":", row.genre);
    number(",\"b\":", row.bpm);
    text(",\"k\":", row.key);
    number(",\"d\":", row.duration);
    out += ",\"ad\":";
    append_integer(out, row.added);
    out += ",\"h\":";
    append_bool(out, row.hidden);
    text(",\"f\":", row.folder);
    out += ",\"y\":";
    append_integer(out, row.year);
    out += '}';
  }
  text("],\"server\":", dump.server);
  text(",\"offline\":", dump.offline);
  out += ",\"schema\":";
  append_integer(out, dump.schema);
  out += ",\"dead\":";
  append_integer(out, dump.dead);
  out += '}';
  return out;
}

}  // namespace velmo::djlib
