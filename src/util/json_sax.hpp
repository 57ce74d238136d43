#pragma once
// Pieces shared by the readers that walk JSON text through nlohmann's
// event (SAX) interface: that interface is how a key given twice or a
// byte-order mark can be refused, which the ordinary reader accepts.
#include <cstddef>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace velmo {

// Accepts every event; records where and why the reader itself stopped.
// Readers derive from it and override only the events they look at.
class AcceptingSax : public nlohmann::json_sax<nlohmann::json> {
 public:
  bool null() override { return true; }
  bool boolean(bool) override { return true; }
  bool number_integer(number_integer_t) override { return true; }
  bool number_unsigned(number_unsigned_t) override { return true; }
  bool number_float(number_float_t, const string_t&) override { return true; }
  bool string(string_t&) override { return true; }
  bool binary(binary_t&) override { return true; }
  bool start_object(std::size_t) override { return true; }
  bool key(string_t&) override { return true; }
  bool end_object() override { return true; }
  bool start_array(std::size_t) override { return true; }
  bool end_array() override { return true; }
  bool parse_error(std::size_t position, const std::string&, const nlohmann::detail::exception& e) override;

  // The reader's own complaint, without its tag and position, and the byte
  // position it stopped at.
  std::string syntax_fault;
  std::size_t syntax_position = 0;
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
