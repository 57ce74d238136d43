/*
 * Names, measures, prunes and indexes the cached copies of server songs. A song's path is hashed
 * to a 16-digit key that begins the copy's file name, and the index maps that key back to the file
 * by listing the folder. Pruning goes by last-write time, so a copy in use must be touched to
 * stay. The index holds its listing for a few seconds under its own mutex; code that adds or
 * deletes copies has to invalidate it to be seen at once.
 */
#include "netlib/song_cache.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <fmt/format.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>
#include <memory>
#include <system_error>
#include <vector>

#include "util/dir_handle.hpp"
#include "util/file_name.hpp"
#include "util/json.hpp"
#include "util/json_tree.hpp"
#include "util/text.hpp"
#include "util/utf8.hpp"

namespace velmo::netlib {

namespace fs = std::filesystem;

namespace {

// SipHash-1-3 with an all-zero key: one compression round, three final ones.
class SipHash13 {
 public:
  // The hash of `bytes` followed by the one byte `last`, without a copy
  // that joins them: every song of a listing is hashed.
  uint64_t hash(std::string_view bytes, char last) {
    // Counts the extra byte too, as if it stood at the end of `bytes`.
    const size_t length = bytes.size() + 1;
    size_t i = 0;
    for (; i + 8 <= bytes.size(); i += 8) compress(load(bytes.data() + i, 8));
    // The rest of `bytes` and `last` fill at most one more whole word.
    const size_t rest = bytes.size() - i;
    // `rest` is 0 to 7, so the shift stays below 64: with 3 bytes left, `last` lands in bits 24 to
    // 31.
    uint64_t word = load(bytes.data() + i, rest) | uint64_t{static_cast<unsigned char>(last)} << (8 * rest);
    // Seven bytes and `last` make a full word, which goes in by itself; the closing word then
    // carries only the length.
    if (rest == 7) {
      compress(word);
      word = 0;
    }
    // The closing word holds the length modulo 256 in its top byte: a total of 300 is stored as
    // 44.
    compress(word | uint64_t{length & 0xFF} << 56);
    v2_ ^= 0xFF;
    round();
    round();
    round();
    return v0_ ^ v1_ ^ v2_ ^ v3_;
  }

 private:
  // Reads up to 8 bytes as a little-endian number on any machine, the absent high bytes being
  // zero. The copy also avoids an unaligned read.
  static uint64_t load(const char* bytes, size_t count) {
    uint64_t word = 0;
    std::memcpy(&word, bytes, count);
    return std::endian::native == std::endian::little ? word : std::byteswap(word);
  }
  void compress(uint64_t m) {
    v3_ ^= m;
    round();
    v0_ ^= m;
  }
  void round() {
    v0_ += v1_;
    v1_ = std::rotl(v1_, 13) ^ v0_;
    v0_ = std::rotl(v0_, 32);
    v2_ += v3_;
    v3_ = std::rotl(v3_, 16) ^ v2_;
    v0_ += v3_;
    v3_ = std::rotl(v3_, 21) ^ v0_;
    v2_ += v1_;
    v1_ = std::rotl(v1_, 17) ^ v2_;
    v2_ = std::rotl(v2_, 32);
  }
  // hash() changes this state and never resets it, so one object serves for one hash; cache_hash
  // makes a new one for each path.
  uint64_t v0_ = 0x736f6d6570736575;
  uint64_t v1_ = 0x646f72616e646f6d;
  uint64_t v2_ = 0x6c7967656e657261;
  uint64_t v3_ = 0x7465646279746573;
};

// Without `follow` a link is judged as a link and so is not regular. A status that cannot be read
// counts as not regular.
bool is_regular(const fs::directory_entry& entry, bool follow) {
  std::error_code ec;
  const auto status = follow ? entry.status(ec) : entry.symlink_status(ec);
  return !ec && status.type() == fs::file_type::regular;
}

// A regular file, links followed, in the folder open as `dir_fd`.
bool is_regular_entry(int dir_fd, const dirent& entry) {
  if (entry.d_type == DT_REG) return true;
  // Some file systems report no kind, so an unknown one is settled by the stat below, as is a
  // link's target.
  if (entry.d_type != DT_LNK && entry.d_type != DT_UNKNOWN) return false;
  struct stat info {};
  return ::fstatat(dir_fd, entry.d_name, &info, 0) == 0 && S_ISREG(info.st_mode);
}

uint64_t counted_number(const Json& object, const char* key) {
  const auto found = object.find(key);
  return found != object.end() && found->is_number_unsigned() ? found->get<uint64_t>() : 0;
}

}  // namespace

uint64_t cache_bytes(const fs::path& data_dir) {
  std::error_code ec;
  fs::directory_iterator it(cache_folder(data_dir), ec);
  uint64_t total = 0;
  for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
    // Kept apart from `ec`, so a file that vanishes during the walk is left out without ending the
    // loop.
    std::error_code entry_ec;
    if (!is_regular(*it, false)) continue;
    if (const auto size = it->file_size(entry_ec); !entry_ec) total += size;
  }
  return total;
}

uint64_t cache_hash(std::string_view server_path) {
  return SipHash13().hash(server_path, '\xFF');
}

std::string cache_key(std::string_view server_path) { return fmt::format("{:016x}", cache_hash(server_path)); }

std::string cache_extension(std::string_view server_path) {
  if (!has_extension(server_path, Separators::SlashOrBackslash)) return "bin";
  return lower_case(extension_of(server_path, Separators::SlashOrBackslash));
}

Result<FileStat> read_file_stat(std::string_view body) {
  auto read = read_json_tree(body);
  if (!read) return std::unexpected(read.error());
  const Json& answer = *read;
  if (!answer.is_object()) return FileStat{};
  return FileStat{counted_number(answer, "mtime"), counted_number(answer, "size")};
}

std::string cached_name(std::string_view server_path, const FileStat& stat) {
  // The server names the extension: one that is not a plain word, or that
  // is the download's own ".part", would make a copy look like a download in
  // progress (never pruned, or served half-written).
  std::string ext = cache_extension(server_path);
  const bool plain = ext.size() <= 16 && std::ranges::all_of(ext, [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
  });
  if (!plain || ext == "part") ext = "bin";
  // The key has to come first: the index reads it as the name's first 16 bytes, and the removal of
  // older copies matches it as a prefix.
  return fmt::format("{}-{}-{}.{}", cache_key(server_path), stat.mtime, stat.size, ext);
}

std::filesystem::path download_name(const std::filesystem::path& copy) {
  std::filesystem::path part = copy;
  // Appends to the whole name instead of replacing the extension: "x.mp3" becomes "x.mp3.part".
  part += ".part";
  return part;
}

uint64_t cache_limit_bytes(uint64_t cache_mb) {
  constexpr uint64_t most = std::numeric_limits<uint64_t>::max();
  // Above 2^44 - 1 the shift would drop high bits and turn a huge limit into a small one. 256 MB
  // gives 268435456.
  return cache_mb > (most >> 20) ? most : cache_mb << 20;
}

void touch_file(const fs::path& file) {
  // The first entry is the access time, left as it is; the second is the write time that pruning
  // sorts by.
  const timespec times[2] = {{0, UTIME_OMIT}, {0, UTIME_NOW}};
  (void)::utimensat(AT_FDCWD, file.c_str(), times, 0);
}

void prune_folder(const fs::path& folder, uint64_t limit_bytes, const std::optional<fs::path>& keep) {
  struct Copy {
    fs::path path;
    fs::file_time_type written;
    uint64_t size;
  };
  std::vector<Copy> copies;
  uint64_t total = 0;
  std::error_code ec;
  fs::directory_iterator it(folder, ec);
  for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
    if (!is_regular(*it, false) || extension_of(it->path().native()) == "part") continue;
    std::error_code entry_ec;
    const auto written = it->last_write_time(entry_ec);
    const auto size = entry_ec ? 0 : it->file_size(entry_ec);
    // An entry whose time or size cannot be read is neither counted nor deleted.
    if (entry_ec) continue;
    copies.push_back({it->path(), written, size});
    total += size;
  }
  std::ranges::stable_sort(copies, {}, &Copy::written);
  for (const auto& copy : copies) {
    // With a limit of 100 and copies of 60, 50 and 40, oldest first, the total of 150 falls to 90
    // after one deletion and the loop ends.
    if (total <= limit_bytes) break;
    // The kept copy still counts towards the total, so others may go to make room for it.
    if (keep && copy.path == *keep) continue;
    std::error_code remove_ec;
    // A copy that was already gone returns false and leaves the total as it was.
    if (fs::remove(copy.path, remove_ec) && !remove_ec) total -= std::min(total, copy.size);
  }
}

CacheIndex::CacheIndex(Clock now) : now_(std::move(now)) {}

void CacheIndex::refresh(const fs::path& folder) {
  const auto now = now_();
  // A clock that ran backwards counts as no time passed.
  if (built_ && (now <= *built_ || now - *built_ <= std::chrono::seconds(3))) return;
  // Starts empty, so a folder that cannot be opened yields an index without entries, which is then
  // held like any other.
  std::map<std::string, std::string> fresh;
  // Read with readdir: the kind of most entries comes with their names, so
  // only links and unknown kinds cost a stat, and no path is parsed.
  if (const DirHandle dir = open_dir(folder); dir) {
    while (const dirent* entry = ::readdir(dir.get())) {
      const std::string_view raw = entry->d_name;
      if (raw.ends_with(".part") || !is_regular_entry(::dirfd(dir.get()), *entry)) continue;
      const std::string name = to_valid_utf8(raw);
      // Skips names too short for a key, and those where byte 16 continues a UTF-8 character that
      // the cut would split.
      if (name.size() < 16 || (name.size() > 16 && (static_cast<unsigned char>(name[16]) & 0xC0) == 0x80)) continue;
      // Of two copies with the same key the one listed last wins. The raw name is stored because
      // the repaired text might not name the file on disk.
      fresh.insert_or_assign(name.substr(0, 16), std::string(raw));
    }
  }
  entries_ = std::move(fresh);
  // Read again, so the age counts from the end of the listing, however long that took.
  built_ = now_();
}

std::map<std::string, fs::path> CacheIndex::entries(const fs::path& folder) {
  std::lock_guard lock(mutex_);
  refresh(folder);
  std::map<std::string, fs::path> paths;
  // Both maps have the same key order, so each entry belongs at the end and needs no search.
  for (const auto& [key, name] : entries_) paths.emplace_hint(paths.end(), key, folder / name);
  return paths;
}

// `visit` runs while the mutex is held, so it must not call back into this index, which would lock
// the same mutex again.
void CacheIndex::visit_keys(const fs::path& folder, const std::function<void(std::string_view)>& visit) {
  std::lock_guard lock(mutex_);
  refresh(folder);
  for (const auto& [key, file] : entries_) visit(key);
}

std::optional<fs::path> CacheIndex::find(const fs::path& folder, const std::string& key) {
  std::lock_guard lock(mutex_);
  refresh(folder);
  const auto found = entries_.find(key);
  if (found == entries_.end()) return std::nullopt;
  // The file may have been deleted since the folder was listed, so the path is no promise that it
  // still exists.
  return folder / found->second;
}

void CacheIndex::invalidate() {
  std::lock_guard lock(mutex_);
  // Only the time is dropped; the next lookup rebuilds the map before it reads it.
  built_.reset();
}

}  // namespace velmo::netlib
