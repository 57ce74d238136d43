#pragma once
// Pieces shared by the readers that walk JSON text through nlohmann's
// event (SAX) interface: that interface is how a key given twice or a
// byte-order mark can be refused, which the ordinary reader accepts.
#include <cstddef>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace velmo {

// Text from a peer may nest arrays and objects as deep as its size allows;
// each level costs every reader memory, so no reader goes past this.
inline constexpr std::size_t kMaxJsonDepth = 256;
inline constexpr std::string_view kNestingFault = "nesting deeper than 256";

// The byte just past the first "[" or "{" that opens a level deeper than
// `limit` (strings skipped); none when the text stays within it.
std::optional<std::size_t> nesting_past(std::string_view text, std::size_t limit);

// Accepts every event; records where and why the reader itself stopped, and
// stops at nesting deeper than kMaxJsonDepth. Readers derive from it and
// override only the events they look at (calling `enter` and `leave` when
// they take over the containers' events).
class AcceptingSax : public nlohmann::json_sax<nlohmann::json> {
 public:
  bool null() override { return true; }
  bool boolean(bool) override { return true; }
  bool number_integer(number_integer_t) override { return true; }
  bool number_unsigned(number_unsigned_t) override { return true; }
  bool number_float(number_float_t, const string_t&) override { return true; }
  bool string(string_t&) override { return true; }
  bool binary(binary_t&) override { return true; }
  bool start_object(std::size_t) override { return enter(); }
  bool key(string_t&) override { return true; }
  bool end_object() override { return leave(); }
  bool start_array(std::size_t) override { return enter(); }
  bool end_array() override { return leave(); }
  bool parse_error(std::size_t position, const std::string&, const nlohmann::detail::exception& e) override;

  // The reader's own complaint, without its tag and position, and the byte
  // position it stopped at.
  std::string syntax_fault;
  std::size_t syntax_position = 0;
  bool too_deep = false;

  // "{fault} at line {n} column {n}" for where the reader stopped in `text`.
  std::string fault_in(std::string_view text) const;

 protected:
  bool enter();
  bool leave() {
    --depth_;
    return true;
  }

 private:
  std::size_t depth_ = 0;
};

// The reader's complaint without its "[json.exception...]" tag and its own
// position, which every fault here gives again as line and column.
std::string json_reader_fault(const nlohmann::detail::exception& e);

// The reader would skip a leading byte-order mark silently.
bool starts_with_byte_order_mark(std::string_view text);
inline constexpr std::string_view kByteOrderMarkFault =
    "syntax error while parsing value - unexpected byte-order mark at line 1 column 1";

// "{fault} at line {n} column {n}" for byte `position` of `text`, counted as
// the reader counts (lines and columns from 1; the end of the input counts as
// one more byte).
std::string json_fault_at(std::string_view fault, std::string_view text, std::size_t position);

}  // namespace velmo
