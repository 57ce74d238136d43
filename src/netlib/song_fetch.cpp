// Server songs into the cache: the version stamp, the download, and the
// removal of copies it supersedes.
#include <fcntl.h>
#include <unistd.h>

#include <fmt/format.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <system_error>
#include <thread>

#include "netlib/net_client.hpp"
#include "util/os_error.hpp"
#include "util/unique_fd.hpp"

namespace velmo::netlib {

namespace fs = std::filesystem;

namespace {

constexpr size_t kDownloadBuffer = 262144;

bool is_copy(const fs::path& file) {
  std::error_code ec;
  return fs::is_regular_file(file, ec);
}

// A write may take only part of the bytes, so the loop goes on with the rest, and one interrupted
// by a signal is repeated.
Status write_all(int fd, const char* bytes, size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd, bytes, size);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return fail(os_error_text(errno));
    bytes += n;
    size -= static_cast<size_t>(n);
  }
  return {};
}

// Every other copy of the same song; downloads and folders stay.
void remove_older_copies(const fs::path& folder, std::string_view key, const fs::path& file) {
  std::error_code ec;
  fs::directory_iterator it(folder, ec);
  for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
    const std::string name = it->path().filename().native();
    if (!name.starts_with(key) || name.ends_with(".part") || it->path() == file) continue;
    (void)::unlink(it->path().c_str());
  }
}

}  // namespace

std::map<std::string, fs::path> NetClient::cache_index() { return cache_index_.entries(cache_folder(state_.data_dir())); }

void NetClient::invalidate_cache_index() { cache_index_.invalidate(); }

void NetClient::prune_cache(const std::optional<fs::path>& keep) {
  prune_folder(cache_folder(state_.data_dir()), cache_limit_bytes(state_.cfg_snapshot().cache_mb), keep);
  // After the deletions, so that the next lookup lists the folder again and does not return a
  // pruned copy.
  invalidate_cache_index();
}

void NetClient::set_cache_limit(uint64_t mb) {
  Cfg copy;
  {
    auto guard = state_.lock_cfg();
    // A request for 100 becomes 256, and one for 1000000 becomes 524288.
    guard.cfg().cache_mb = std::clamp<uint64_t>(mb, 256, 524288);
    copy = guard.cfg();
  }
  state_.save_cfg(copy);
  // A lowered limit takes effect now and not at the next download; no copy is exempt.
  prune_cache(std::nullopt);
}

// Asks for the song's version stamp, returns the copy of that version if there is one, and
// otherwise downloads it. The stamp is part of the file name, so a changed song misses its old
// copy and is fetched again.
Result<fs::path> NetClient::fetch_server_file(std::string_view path, const StopCheck& stop) {
  FileStat stat;
  auto answer = server_get("/child/stat", "&p=" + url_encode(path));
  const Result<FileStat> read = answer ? read_file_stat(*answer) : fail(answer.error().sentence);
  if (read) {
    stat = *read;
  } else {
    // Without a stamp the version cannot be compared, so whatever copy the index finds is used.
    if (auto copy = find_cached(path)) {
      touch_file(*copy);
      return *copy;
    }
    // server_get has just set this flag. If the server did answer, only without a usable stamp,
    // the download is still tried, under a name with 0 for both numbers.
    if (!state_.online()) return fail(read.error());
  }

  const fs::path file = cache_folder(state_.data_dir()) / cached_name(path, stat);
  if (is_copy(file)) {
    // Marks the copy as just used, which puts it last in line for pruning.
    touch_file(file);
    return file;
  }
  // While the claim on this path is refused, polls until the finished copy appears, the claim
  // succeeds or the caller stops waiting.
  while (!state_.begin_download(path)) {
    std::this_thread::sleep_for(options_.download_poll);
    if (is_copy(file)) return file;
    if (stop && stop()) return fail(std::string(kAbandoned));
  }
  const Status done = download(path, file, stat, stop);
  // Comes before the result is checked, so a failed download gives up its claim as well.
  state_.end_download(path);
  if (!done) return fail(done.error());

  // Only after a successful download, so a failure leaves the older version playable.
  remove_older_copies(file.parent_path(), cache_key(path), file);
  invalidate_cache_index();
  // Passes the new file as the one to keep, so that making room never deletes the song about to be
  // returned.
  prune_cache(file);
  return file;
}

Status NetClient::download(std::string_view path, const fs::path& file, const FileStat& stat,
                           const StopCheck& stop) {
  // One snapshot supplies the address, token and limit, so a config change midway cannot mix two
  // servers.
  const Cfg cfg = state_.cfg_snapshot();
  if (!cfg.parent) return fail("no music server");
  const Parent& server = *cfg.parent;
  auto answer = http_get_raw(server.ip, server.port,
                             fmt::format("/child/file?t={}&p={}", url_encode(server.token), url_encode(path)),
                             options_.file_http, stop);
  if (!answer) return fail(answer.error());
  // Stricter than server_get: here any status but 200 marks the server offline.
  state_.set_online(answer->status == 200);
  if (answer->status != 200) return fail(fmt::format("{} answered {}", server.name, answer->status));

  // A body that stops short of its announced length is a cut-off song, and
  // one beyond the cache limit would only fill the disk.
  const bool length_known = answer->content_length.has_value() || stat.size != 0;
  // The announced length wins over the stamp's size. With no announcement and a size of 0 the
  // length is unknown and the check after the loop is skipped.
  const uint64_t expected = answer->content_length.value_or(stat.size);
  const uint64_t cap = cache_limit_bytes(cfg.cache_mb);

  const fs::path part = download_name(file);
  // O_TRUNC discards what an interrupted download left under this name.
  UniqueFd fd(::open(part.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600));
  if (!fd) return fail(os_error_text(errno));
  // Closes and deletes the partial file, so each failure while reading or writing the body leaves
  // nothing behind.
  auto give_up = [&](std::string why) -> Status {
    fd.reset();
    (void)::unlink(part.c_str());
    return fail(std::move(why));
  };

  const auto buffer = std::make_unique<char[]>(kDownloadBuffer);
  uint64_t total = 0;
  while (true) {
    auto n = answer->body.read({buffer.get(), kDownloadBuffer});
    if (!n) return give_up(n.error());
    if (*n == 0) break;
    if (background_.closing()) return give_up("the program is closing");
    // A peer that trickles answers every read at once: asked here as well.
    if (stop && stop()) return give_up(std::string(kAbandoned));
    total += *n;
    // Tested before the write, so the block that passes the limit never reaches the disk.
    if (total > cap) return give_up(fmt::format("the song is larger than the cache limit of {} MB", cfg.cache_mb));
    if (auto written = write_all(fd.get(), buffer.get(), *n); !written) return give_up(written.error());
  }
  if (length_known && total != expected)
    return give_up(fmt::format("the download ended after {} of {} bytes", total, expected));
  // Closed by hand because a write error may show only here; release() keeps the destructor from
  // closing the descriptor a second time.
  if (::close(fd.release()) != 0) return give_up(os_error_text(errno));

  std::error_code ec;
  // Both names are in the same folder, so the rename is one step and the final name never shows a
  // half-written song.
  fs::rename(part, file, ec);
  if (ec) return fail(os_error_text(ec));
  return {};
}

}  // namespace velmo::netlib
