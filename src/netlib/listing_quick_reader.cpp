#include "netlib/listing_quick_reader.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "netlib/json_cursor.hpp"
#include "util/huge_pages.hpp"

namespace velmo::netlib {

namespace {

using records::Dump;
using records::Row;

// The listing's keys in its record's order; the first six must be given.
constexpr std::array<std::string_view, 10> kDumpKeys = {"found", "db",      "root",   "otf",    "error",
                                                        "tracks", "server", "offline", "schema", "dead"};
constexpr uint32_t kRequiredDumpKeys = 0x3F;
// A song's keys: "p" "t" "a" "al" "g" "b" "k" "d" "ad" "h" "f" required, "y" not.
constexpr uint32_t kRequiredRowKeys = 0x7FF;
constexpr int kYear = 11;

int dump_key(std::string_view name) {
  const auto at = std::ranges::find(kDumpKeys, name);
  return at == kDumpKeys.end() ? -1 : static_cast<int>(at - kDumpKeys.begin());
}

int row_key(std::string_view name) {
  if (name.size() == 2 && name[0] == 'a') return name[1] == 'l' ? 3 : name[1] == 'd' ? 8 : -1;
  if (name.size() != 1) return -1;
  switch (name[0]) {
    case 'p': return 0;
    case 't': return 1;
    case 'a': return 2;
    case 'g': return 4;
    case 'b': return 5;
    case 'k': return 6;
    case 'd': return 7;
    case 'h': return 9;
    case 'f': return 10;
    case 'y': return kYear;
    default: return -1;
  }
}

class ListingReader : JsonCursor {
 public:
  ListingReader(std::string_view text, Dump& out, const PathKeepTest& keep)
      : JsonCursor(text), out_(out), keep_(keep) {}

  bool read() {
    skip_space();
    if (!take('{')) return false;
    uint32_t seen = 0;
    if (!members(dump_key, seen, [this](int field) { return dump_value(field); })) return false;
    skip_space();
    return at_ == end_ && (seen & kRequiredDumpKeys) == kRequiredDumpKeys;
  }

 private:
  // The members of the object whose "{" was just taken, up to its "}", each
  // value read by `value` as its field's; false at a key of no field or a
  // key given twice. `seen` gets a bit for each field given.
  template <class Value>
  bool members(int (*field_of)(std::string_view), uint32_t& seen, const Value& value) {
    do {
      const int field = key(field_of);
      if (field < 0 || (seen >> field & 1)) return false;
      seen |= 1u << field;
      if (!value(field)) return false;
      skip_space();
    } while (take(','));
    return take('}');
  }

  // The key ahead, its ':' and the space after it, as the field `field_of`
  // names; -1 for none.
  int key(int (*field_of)(std::string_view)) {
    skip_space();
    std::string_view name;
    if (at_ == end_ || *at_ != '"' || !text_view(name, key_)) return -1;
    skip_space();
    if (!take(':')) return -1;
    skip_space();
    return field_of(name);
  }

  bool dump_value(int field) {
    switch (field) {
      case 0: return boolean(out_.found);
      case 1: return text(out_.db);
      case 2: return text(out_.root);
      case 3: return text(out_.otf);
      case 4: return text(out_.error);
      case 5: return tracks();
      case 6: return text(out_.server);
      case 7: return text(out_.offline);
      case 8: return signed_integer(out_.schema);
      default: return unsigned_integer(out_.dead);
    }
  }

  bool tracks() {
    if (!take('[')) return false;
    // The songs' texts are no longer than the text they are read from.
    texts_ = std::make_shared<records::TextArena>(static_cast<size_t>(end_ - at_));
    out_.texts = texts_;
    if (!keep_) reserve_rows();
    skip_space();
    if (take(']')) return true;
    do {
      skip_space();
      if (!(keep_ ? note_if_kept() : song(out_.tracks.emplace_back()))) return false;
      skip_space();
    } while (take(','));
    return take(']') && read_kept_songs();
  }

  // A song judged as `song` judges it, but only noted when `keep_` keeps its
  // path: of a large listing few songs may stay, and the others then cost no
  // copy of their texts and no record.
  bool note_if_kept() {
    const char* start = at_;
    std::string_view path;
    if (!checked_song(path)) return false;
    if (keep_(path)) kept_.push_back(start);
    return true;
  }

  // The kept songs read into room taken once for all of them.
  bool read_kept_songs() {
    const char* past = at_;
    auto& rows = out_.tracks;
    reserve_on_huge_pages(rows, kept_.size());
    for (const char* start : kept_) {
      at_ = start;
      if (!song(rows.emplace_back())) return false;
    }
    at_ = past;
    return true;
  }

  // Room for every song ahead at once, as the general reader takes it: at
  // most one a "{" in the text, and no more than its length allows.
  void reserve_rows() {
    // memchr leaps from brace to brace; a count byte by byte took a tenth
    // of a whole reading.
    size_t songs = 0;
    const char* brace = at_;
    while ((brace = static_cast<const char*>(std::memchr(brace, '{', static_cast<size_t>(end_ - brace))))) {
      ++songs;
      ++brace;
    }
    const auto bytes = static_cast<size_t>(end_ - at_);
    reserve_on_huge_pages(out_.tracks, std::min(songs, bytes / (2 * 11 + 2)));
  }

  bool song(Row& row) {
    if (!take('{')) return false;
    uint32_t seen = 0;
    if (!members(row_key, seen, [this, &row](int field) { return row_value(row, field); }) ||
        (seen & kRequiredRowKeys) != kRequiredRowKeys)
      return false;
    if (!(seen >> kYear & 1)) row.year = 0;
    return true;
  }

  bool row_value(Row& row, int field) {
    switch (field) {
      case 0: return song_text(row.path);
      case 1: return song_text(row.title);
      case 2: return song_text(row.artist);
      case 3: return song_text(row.album);
      case 4: return song_text(row.genre);
      case 5: return floating(row.bpm);
      case 6: return song_text(row.key);
      case 7: return floating(row.duration);
      case 8: return signed_integer(row.added);
      case 9: return boolean(row.hidden);
      case 10: return song_text(row.folder);
      default: return signed_integer(row.year);
    }
  }

  // A song's members checked as `row_value` reads them, only the path kept
  // (a view of the text, or of `path_` when it holds escapes).
  bool checked_song(std::string_view& path) {
    if (!take('{')) return false;
    uint32_t seen = 0;
    return members(row_key, seen, [this, &path](int field) { return checked_value(field, path); }) &&
           (seen & kRequiredRowKeys) == kRequiredRowKeys;
  }

  bool checked_value(int field, std::string_view& path) {
    switch (field) {
      case 0: return at_ != end_ && *at_ == '"' && text_view(path, path_);
      case 5:
      case 7: {
        double number = 0;
        return short_number(false) || floating(number);
      }
      case 8:
      case kYear: {
        int64_t number = 0;
        return short_number(true) || signed_integer(number);
      }
      case 9: {
        bool flag = false;
        return boolean(flag);
      }
      default: return at_ != end_ && *at_ == '"' && skip_string();
    }
  }

  bool text(std::string& out) { return at_ != end_ && *at_ == '"' && string(out); }

  bool song_text(records::Text& out) {
    std::string_view view;
    if (at_ == end_ || *at_ != '"' || !text_view(view, scratch_)) return false;
    texts_->keep(view, out);
    return true;
  }

  bool boolean(bool& out) {
    if (literal("true")) out = true;
    else if (literal("false")) out = false;
    else return false;
    return true;
  }

  // Any number, an integer taken as the nearest double.
  bool floating(double& out) {
    JsonScalar number;
    if (!this->number(number)) return false;
    switch (number.kind) {
      case JsonScalar::Kind::Float: out = number.float_value; return true;
      case JsonScalar::Kind::Signed: out = static_cast<double>(number.signed_value); return true;
      default: out = static_cast<double>(number.unsigned_value); return true;
    }
  }

  // An integer written without fraction or exponent, within its range.
  bool signed_integer(int64_t& out) {
    JsonScalar number;
    if (!this->number(number)) return false;
    if (number.kind == JsonScalar::Kind::Signed) out = number.signed_value;
    else if (number.kind == JsonScalar::Kind::Unsigned && number.unsigned_value <= uint64_t{INT64_MAX})
      out = static_cast<int64_t>(number.unsigned_value);
    else return false;
    return true;
  }

  bool unsigned_integer(uint64_t& out) {
    JsonScalar number;
    if (!this->number(number) || number.kind != JsonScalar::Kind::Unsigned) return false;
    out = number.unsigned_value;
    return true;
  }

  Dump& out_;
  const PathKeepTest& keep_;
  std::vector<const char*> kept_;  // where each kept song starts
  std::shared_ptr<records::TextArena> texts_;
  std::string scratch_;  // a song text with escapes, unescaped
  std::string key_;
  std::string path_;
};

}  // namespace

bool read_listing_quickly(std::string_view text, Dump& out, const PathKeepTest& keep) {
  return ListingReader(text, out, keep).read();
}

}  // namespace velmo::netlib
