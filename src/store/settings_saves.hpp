#pragma once
// Settings saves in pieces. The page's settings text can be megabytes (a
// playlist of thousands of songs), and taking a message that large into the
// program holds the window thread for a good part of a second. So a large
// text comes as pieces, each small: parts of new text, and stretches of the
// last text written that did not change (the playlist while a song plays).
// Each window gathers its own pieces; its save writes them followed by the
// save's own text. A page that is gone (loaded again, or its web process
// ended) never sends the rest of its pieces, so they are dropped then:
// the next page's save must not be written behind them.
#include <cstdint>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <string_view>

#include "util/result.hpp"

namespace velmo::store {

class SettingsSaves {
 public:
  explicit SettingsSaves(std::filesystem::path data_dir);

  // Appends `text` to what `window` gathered; answers the gathered size in
  // bytes.
  Result<uint64_t> add(std::string_view window, std::string_view text);

  // Appends bytes [from, to) of the text written by save number `of`; fails
  // when that is not the last text written, or the range is not inside it
  // or begins or ends inside a character.
  Result<uint64_t> keep(std::string_view window, uint64_t from, uint64_t to, uint64_t of);

  // Drops what `window` gathered: its page is gone.
  void forget(std::string_view window);

  // Writes what `window` gathered followed by `data` as the settings file
  // and answers the save's number (counted from 1). Whatever happens, the
  // window's gathering starts again empty.
  Result<uint64_t> save(std::string_view window, std::string_view data);

 private:
  Result<uint64_t> append(std::string_view window, std::string_view text);
  void forget_locked(std::string_view window);
  bool between_characters(uint64_t at) const;

  std::filesystem::path data_dir_;
  std::mutex mutex_;
  std::string last_;
  uint64_t last_number_ = 0;
  std::map<std::string, std::string, std::less<>> gathered_;
};

}  // namespace velmo::store
