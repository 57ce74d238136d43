#pragma once
// The tokens of JSON text read straight from its bytes, for the quick
// readers: each step takes only well-formed text of the forms listings are
// written in and answers false for anything else, which the full reader then
// judges.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "netlib/json_reader.hpp"

namespace velmo::netlib {

class JsonCursor {
 public:
  explicit JsonCursor(std::string_view text) : at_(text.data()), end_(text.data() + text.size()) {}

  void skip_space() {
    while (at_ != end_ && (*at_ == ' ' || *at_ == '\n' || *at_ == '\r' || *at_ == '\t')) ++at_;
  }
  // Takes `word` ("true", "null") when the text goes on with it; inline,
  // so that the comparison of a few known bytes needs no call.
  template <size_t N>
  bool literal(const char (&word)[N]) {
    constexpr size_t length = N - 1;
    if (static_cast<size_t>(end_ - at_) < length || std::memcmp(at_, word, length) != 0) return false;
    at_ += length;
    return true;
  }
  // The string at the opening quote, escapes decoded, into `out`.
  bool string(std::string& out);
  // The string at the opening quote checked as `string` checks it, its text
  // not kept.
  bool skip_string();
  // The string at the opening quote: a view of the text itself when it holds
  // nothing to decode, else decoded into `scratch`.
  bool text_view(std::string_view& out, std::string& scratch);
  // -?(0|[1-9][0-9]*)(.[0-9]+)?([eE][+-]?[0-9]+)? as the full reader takes
  // it: a negative integer signed, any other unsigned, the rest floating
  // point; integers past 64 bits and floating point past double's range are
  // left to it.
  bool number(JsonScalar& out);
  // Takes a number `number` would take, without working out its value,
  // when it is written without exponent in at most 18 digits (and, with
  // `whole_only`, without fraction): any such fits every field it may
  // stand for. False, with nothing taken, for any other text.
  bool short_number(bool whole_only);

  // Takes `c` when it is next.
  bool take(char c) {
    if (at_ == end_ || *at_ != c) return false;
    ++at_;
    return true;
  }

 protected:
  const char* at_;
  const char* end_;

 private:
  // The plain runs and the escaped code points of the string at the
  // opening quote, in their order, up to and past its closing quote.
  template <class Plain, class Code>
  bool string_with(const Plain& plain_run, const Code& code_point);
  // The escape at the backslash as the code point it stands for.
  bool escape(uint32_t& code);
  bool hex4(uint32_t& code);
};

}  // namespace velmo::netlib
