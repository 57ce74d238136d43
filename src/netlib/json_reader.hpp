#pragma once
// The strict reader of the records that the music-server client reads from
// files and from servers (settings, queued plays, and the server's answers).
// A record comes as an object or as an array of its values in field order;
// keys of no field are skipped with their value; a key given twice, a
// missing required field, a value of the wrong type, an integer out of range
// or written with a fraction or an exponent, and a byte-order mark all fail.
// The reader streams: a list of records is filled one record at a time,
// never held as a tree of JSON values. Listings run to tens of megabytes, so
// a document is first read by a quick reader of the common forms; anything it
// does not take (a fault, a number past 64 bits) is read again from the start
// by the full reader, whose verdict and fault text stand.
//
// Failures read like "duplicate field `mode` at line 3 column 9".
#include <algorithm>
#include <bitset>
#include <cassert>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "util/huge_pages.hpp"
#include "util/result.hpp"

namespace velmo::netlib {

// One scalar JSON value as the reader met it.
struct JsonScalar {
  enum class Kind { Null, Boolean, Signed, Unsigned, Float, String } kind = Kind::Null;
  bool boolean = false;
  int64_t signed_value = 0;
  uint64_t unsigned_value = 0;
  double float_value = 0;
  std::string_view float_text;  // the number as written
  std::string* text = nullptr;  // escapes decoded; the target may take it
};

// "null", "integer `-1`", "string \"x\"": how a failure names a value.
std::string describe(const JsonScalar& value);
std::string invalid_type(const JsonScalar& value, std::string_view expected);

// An object or array being read. The reader hands each value inside it to
// the frame on top of its stack; a value that is itself an object or array
// gets a frame of its own from `open`.
class JsonFrame {
 public:
  virtual ~JsonFrame() = default;
  virtual Status key(std::string& key);
  virtual Status scalar(const JsonScalar& value) = 0;
  virtual Result<std::unique_ptr<JsonFrame>> open(bool object) = 0;
  virtual Status close() { return {}; }
  // Called by the quick reader on a frame opened for an array: the text ahead
  // holds `containers` objects and arrays or fewer in `bytes`, so a list may
  // take its room at once instead of regrowing.
  virtual void expect(size_t containers, size_t bytes) { (void)containers, (void)bytes; }
};

// Reads `text` as exactly one JSON value, white space around it allowed,
// handing it to `root`.
Status read_json(std::string_view text, JsonFrame& root);

// The quick reader: true when it read all of `text` into `root` as
// read_json would; false leaves `root` partly filled, to be read again. It
// takes no nesting deeper than 256 objects and arrays.
bool read_json_quickly(std::string_view text, JsonFrame& root);

// Takes any value and everything inside it.
class SkipFrame final : public JsonFrame {
 public:
  Status key(std::string&) override { return {}; }
  Status scalar(const JsonScalar&) override { return {}; }
  Result<std::unique_ptr<JsonFrame>> open(bool) override { return std::make_unique<SkipFrame>(); }
};

// One field of a record of type T: its key, whether it must be given, and
// how its value is taken (a scalar, or an object or array).
template <class T>
struct JsonField {
  std::string_view name;
  bool required = true;
  std::function<Status(T&, const JsonScalar&)> scalar;
  std::function<Result<std::unique_ptr<JsonFrame>>(T&, bool object)> open;
};

// Records have at most this many fields.
inline constexpr size_t kMostRecordFields = 64;

template <class T>
struct JsonRecord {
  std::string name;  // "struct Cfg": how failures name the record
  std::vector<JsonField<T>> fields;
  bool object_form = true;
  bool array_form = true;
};

template <class T>
Result<std::unique_ptr<JsonFrame>> open_record(T& out, const JsonRecord<T>& record, bool object);

namespace json_detail {

std::string duplicate_field(std::string_view name);
std::string missing_field(std::string_view name);
std::string invalid_length(size_t count, std::string_view expected, size_t fields);
inline std::string container_name(bool object) { return object ? "map" : "sequence"; }

template <class T>
class RecordFrame final : public JsonFrame {
 public:
  RecordFrame(T& out, const JsonRecord<T>& record, bool object)
      : out_(out), record_(record), object_(object) {
    assert(record.fields.size() <= kMostRecordFields);
  }

  Status key(std::string& key) override {
    field_ = nullptr;
    // Keys mostly come in field order: the search starts after the last one.
    const size_t count = record_.fields.size();
    for (size_t n = 0, i = next_key_; n < count; ++n, i = i + 1 == count ? 0 : i + 1)
      if (record_.fields[i].name == key) {
        if (seen_[i]) return fail(duplicate_field(key));
        seen_[i] = true;
        field_ = &record_.fields[i];
        next_key_ = i + 1 == count ? 0 : i + 1;
        break;
      }
    return {};
  }
  Status scalar(const JsonScalar& value) override {
    auto* field = next_field();
    if (!field) return overflow();
    if (field == &skip_) return {};
    if (!field->scalar) return fail(invalid_type(value, "a map or a sequence"));
    return field->scalar(out_, value);
  }
  Result<std::unique_ptr<JsonFrame>> open(bool object) override {
    auto* field = next_field();
    if (!field) return std::unexpected(overflow().error());
    if (field == &skip_) return std::make_unique<SkipFrame>();
    if (!field->open) return fail("invalid type: " + container_name(object) + ", expected a scalar");
    return field->open(out_, object);
  }
  Status close() override {
    for (size_t i = 0; i < record_.fields.size(); ++i)
      if (record_.fields[i].required && !seen_[i]) {
        if (object_) return fail(missing_field(record_.fields[i].name));
        return fail(invalid_length(count_, record_.name, record_.fields.size()));
      }
    return {};
  }

 private:
  // The field the next value belongs to; &skip_ for a key of no field; null
  // for an array element past the last field.
  const JsonField<T>* next_field() {
    ++count_;
    if (object_) return field_ ? field_ : &skip_;
    if (count_ > record_.fields.size()) return nullptr;
    seen_[count_ - 1] = true;
    return &record_.fields[count_ - 1];
  }
  Status overflow() const { return fail(invalid_length(count_, record_.name, record_.fields.size())); }

  T& out_;
  const JsonRecord<T>& record_;
  bool object_;
  std::bitset<kMostRecordFields> seen_;  // one a field: kept in the frame, not on the heap
  const JsonField<T>* field_ = nullptr;
  size_t next_key_ = 0;
  size_t count_ = 0;
  inline static const JsonField<T> skip_{};
};

// Keeps a list's element once it is read in full; none keeps every one.
template <class E>
using KeepTest = std::function<bool(const E&)>;

template <class E>
class ListFrame final : public JsonFrame {
 public:
  ListFrame(std::vector<E>& out, const JsonRecord<E>& record, KeepTest<E> keep = {})
      : out_(out), record_(record), keep_(std::move(keep)) {}
  Status scalar(const JsonScalar& value) override { return fail(invalid_type(value, record_.name)); }
  Result<std::unique_ptr<JsonFrame>> open(bool object) override {
    // The frame before has closed: the reference it held may move now, and
    // an element not kept leaves its place to the next.
    drop_unkept();
    return open_record(out_.emplace_back(), record_, object);
  }
  Status close() override {
    drop_unkept();
    return {};
  }
  void expect(size_t containers, size_t bytes) override {
    if (keep_) return;  // a few kept elements regrow cheaply
    // Each element is an object or an array of at least one byte and a comma
    // per required field, so text full of other containers claims no more.
    size_t required = 0;
    for (const auto& field : record_.fields) required += field.required ? 1 : 0;
    reserve_on_huge_pages(out_, std::min(containers, bytes / (2 * required + 2)));
  }

 private:
  void drop_unkept() {
    if (keep_ && !out_.empty() && !keep_(out_.back())) out_.pop_back();
  }

  std::vector<E>& out_;
  const JsonRecord<E>& record_;
  KeepTest<E> keep_;
};

// The document's one value.
class RootFrame final : public JsonFrame {
 public:
  using Open = std::function<Result<std::unique_ptr<JsonFrame>>(bool object)>;
  RootFrame(std::string expected, Open open) : expected_(std::move(expected)), open_(std::move(open)) {}
  Status scalar(const JsonScalar& value) override { return fail(invalid_type(value, expected_)); }
  Result<std::unique_ptr<JsonFrame>> open(bool object) override { return open_(object); }

 private:
  std::string expected_;
  Open open_;
};

// Reads `text` into a fresh T through the root frame `root_for(out)` makes:
// quickly, or when the quick reader gives up, again with the full reader.
template <class T, class RootFor>
Result<T> read_json_into(std::string_view text, const RootFor& root_for) {
  {
    T out{};
    auto root = root_for(out);
    if (read_json_quickly(text, root)) return out;
  }
  T out{};
  auto root = root_for(out);
  if (auto read = read_json(text, root); !read) return std::unexpected(read.error());
  return out;
}

template <class N>
std::string integer_name() {
  if constexpr (std::is_same_v<N, uint16_t>) return "u16";
  else if constexpr (std::is_same_v<N, uint64_t>) return "u64";
  else return "i64";
}

}  // namespace json_detail

template <class T>
Result<std::unique_ptr<JsonFrame>> open_record(T& out, const JsonRecord<T>& record, bool object) {
  if (object ? !record.object_form : !record.array_form)
    return fail("invalid type: " + json_detail::container_name(object) + ", expected " + record.name);
  return std::make_unique<json_detail::RecordFrame<T>>(out, record, object);
}

// A JSON string, into a std::string or a records::Text.
template <class T, class S>
  requires std::is_assignable_v<S&, const std::string&>
JsonField<T> text_field(std::string_view name, S T::*member, bool required = true) {
  return {name, required, [member](T& out, const JsonScalar& v) -> Status {
            if (v.kind != JsonScalar::Kind::String) return fail(invalid_type(v, "a string"));
            out.*member = std::move(*v.text);
            return {};
          }, nullptr};
}

// A JSON integer within the range of N, written without fraction or exponent.
template <class T, class N>
JsonField<T> integer_field(std::string_view name, N T::*member, bool required = true) {
  return {name, required, [member](T& out, const JsonScalar& v) -> Status {
            using Limits = std::numeric_limits<N>;
            const auto expected = json_detail::integer_name<N>();
            if (v.kind == JsonScalar::Kind::Unsigned) {
              if (v.unsigned_value > static_cast<uint64_t>(Limits::max()))
                return fail("invalid value: " + describe(v) + ", expected " + expected);
              out.*member = static_cast<N>(v.unsigned_value);
              return {};
            }
            if (v.kind == JsonScalar::Kind::Signed) {
              if constexpr (Limits::is_signed) {
                out.*member = static_cast<N>(v.signed_value);
                return {};
              }
              return fail("invalid value: " + describe(v) + ", expected " + expected);
            }
            return fail(invalid_type(v, expected));
          }, nullptr};
}

// Any JSON number, an integer taken as the nearest double.
template <class T>
JsonField<T> float_field(std::string_view name, double T::*member, bool required = true) {
  return {name, required, [member](T& out, const JsonScalar& v) -> Status {
            switch (v.kind) {
              case JsonScalar::Kind::Float: out.*member = v.float_value; return {};
              case JsonScalar::Kind::Signed: out.*member = static_cast<double>(v.signed_value); return {};
              case JsonScalar::Kind::Unsigned: out.*member = static_cast<double>(v.unsigned_value); return {};
              default: return fail(invalid_type(v, "f64"));
            }
          }, nullptr};
}

// true or false.
template <class T>
JsonField<T> bool_field(std::string_view name, bool T::*member, bool required = true) {
  return {name, required, [member](T& out, const JsonScalar& v) -> Status {
            if (v.kind != JsonScalar::Kind::Boolean) return fail(invalid_type(v, "a boolean"));
            out.*member = v.boolean;
            return {};
          }, nullptr};
}

// An array of records, each read straight into the list; with `keep`, only
// the records it keeps stay, each read in full first.
template <class T, class E>
JsonField<T> list_field(std::string_view name, std::vector<E> T::*member, const JsonRecord<E>& record,
                        json_detail::KeepTest<E> keep = {}) {
  return {name, true,
          [&record](T&, const JsonScalar& v) -> Status {
            return fail(invalid_type(v, "a sequence of " + record.name));
          },
          [member, &record, keep = std::move(keep)](T& out, bool object) -> Result<std::unique_ptr<JsonFrame>> {
            if (object) return fail("invalid type: map, expected a sequence of " + record.name);
            return std::make_unique<json_detail::ListFrame<E>>(out.*member, record, keep);
          }};
}

// A record of its own, or null for none.
template <class T, class R>
JsonField<T> optional_record_field(std::string_view name, std::optional<R> T::*member, const JsonRecord<R>& record) {
  return {name, false,
          [member, &record](T& out, const JsonScalar& v) -> Status {
            if (v.kind != JsonScalar::Kind::Null) return fail(invalid_type(v, record.name));
            (out.*member).reset();
            return {};
          },
          [member, &record](T& out, bool object) { return open_record((out.*member).emplace(), record, object); }};
}

// Reads `text` as one record.
template <class T>
Result<T> read_json_record(std::string_view text, const JsonRecord<T>& record) {
  return json_detail::read_json_into<T>(text, [&record](T& out) {
    return json_detail::RootFrame(record.name, [&out, &record](bool object) { return open_record(out, record, object); });
  });
}

// Reads `text` as one array of records.
template <class E>
Result<std::vector<E>> read_json_list(std::string_view text, const JsonRecord<E>& record) {
  const std::string expected = "a sequence of " + record.name;
  return json_detail::read_json_into<std::vector<E>>(text, [&](std::vector<E>& out) {
    return json_detail::RootFrame(expected, [&out, &record, &expected](bool object) -> Result<std::unique_ptr<JsonFrame>> {
      if (object) return fail("invalid type: map, expected " + expected);
      return std::make_unique<json_detail::ListFrame<E>>(out, record);
    });
  });
}

}  // namespace velmo::netlib
