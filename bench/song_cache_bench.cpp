// How the song cache holds up at size: N cached copies (10,000 by default),
// the index rebuilt from their folder and a burst of lookups against it; then
// ranged reads of a cached 500 MB sparse song through the media server's
// "/s" route: the time to the first byte of a range and the throughput of a
// whole read. Loopback only.
//
//   bench_song_cache [N]
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "media/media_server.hpp"
#include "netlib/net_client.hpp"
#include "netlib/srv_routes.hpp"
#include "support/temp_folder.hpp"
#include "util/unique_fd.hpp"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using namespace velmo;
using namespace velmo::netlib;

namespace {

double ms_since(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Both times count from just before the connect. `first_byte_ms` stays 0 when no body arrives, and
// `body_bytes` leaves out the response head.
struct RangeRead {
  double first_byte_ms = 0;
  double total_ms = 0;
  uint64_t body_bytes = 0;
};

// One GET with a Range header over a fresh connection, read to its end.
RangeRead ranged_get(uint16_t port, const std::string& target, const std::string& range) {
  UniqueFd fd(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
  sockaddr_in at{};
  at.sin_family = AF_INET;
  at.sin_port = htons(port);
  ::inet_pton(AF_INET, "127.0.0.1", &at.sin_addr);
  RangeRead read;
  const auto start = Clock::now();
  // A refused connection returns all zeros, which the size check at the end of main turns into a
  // failing exit status for the whole read.
  if (::connect(fd.get(), reinterpret_cast<sockaddr*>(&at), sizeof at) != 0) return read;
  const std::string request = fmt::format(
      "GET {} HTTP/1.1\r\nHost: 127.0.0.1:{}\r\nRange: {}\r\nConnection: close\r\n\r\n", target, port, range);
  (void)!::write(fd.get(), request.data(), request.size());
  std::vector<char> buffer(1 << 20);
  std::string head;
  bool in_body = false;
  // The request asks for "Connection: close", so the end of the stream marks the end of the body
  // and no length is parsed. An error also ends the loop, and shows as too few body bytes.
  while (true) {
    const ssize_t n = ::read(fd.get(), buffer.data(), buffer.size());
    if (n <= 0) break;
    if (in_body) {
      // Still zero here when the head ended exactly at the end of an earlier read; this chunk then
      // brings the first body byte.
      if (read.body_bytes == 0) read.first_byte_ms = ms_since(start);
      read.body_bytes += static_cast<uint64_t>(n);
      continue;
    }
    head.append(buffer.data(), static_cast<size_t>(n));
    // The blank line may be split between two reads, so the search runs over all the text gathered
    // so far. Bytes after it already belong to the body: with 300 bytes gathered and the blank
    // line found at 196, 300 - 196 - 4 = 100 are body.
    if (const size_t end = head.find("\r\n\r\n"); end != std::string::npos) {
      in_body = true;
      read.body_bytes = head.size() - end - 4;
      if (read.body_bytes > 0) read.first_byte_ms = ms_since(start);
    }
  }
  read.total_ms = ms_since(start);
  return read;
}

}  // namespace

int main(int argc, char** argv) {
  // Text that is not a number reads as 0 and is raised to 1, which keeps the per-lookup mean from
  // dividing by zero.
  const int copies = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10000;
  test_support::TempFolder data;
  NetOptions options = default_net_options();
  options.http = {.connect = std::chrono::milliseconds(1), .read = std::chrono::milliseconds(1)};
  NetClient client(data.path(), Cfg{.mode = "server", .cache_mb = 4096, .my_id = "bench"}, {}, options);
  const fs::path folder = cache_folder(data.path());
  fs::create_directories(folder);

  std::vector<std::string> paths;
  for (int i = 0; i < copies; ++i) {
    paths.push_back(fmt::format("D:\\Music\\Album {}\\Song {}.mp3", i / 100, i));
    // The copies are empty files: the 4000000 goes only into the name, not into the file's length.
    std::ofstream(folder / cached_name(paths.back(), {1700000000, 4000000})).close();
  }

  constexpr int kRebuilds = 10;
  double rebuild_ms = 0;
  for (int i = 0; i < kRebuilds; ++i) {
    // Dropped in each round, so that the timed call has to build the index from the folder again.
    client.invalidate_cache_index();
    const auto start = Clock::now();
    if (client.cache_index().size() != static_cast<size_t>(copies)) std::fprintf(stderr, "index incomplete\n");
    rebuild_ms += ms_since(start);
  }
  auto start = Clock::now();
  size_t found = 0;
  // Adds 1 for each hit, so the printed count equals the number of copies when every lookup
  // succeeds.
  for (const auto& path : paths) found += client.find_cached(path).has_value();
  const double burst_ms = ms_since(start);
  std::printf("song cache: %d copies; index rebuild %.2f ms (mean of %d); %zu find_cached in %.2f ms (%.2f us each)\n",
              copies, rebuild_ms / kRebuilds, kRebuilds, found, burst_ms, burst_ms * 1000 / copies);

  // The big song: a cached copy that the server cannot be asked about.
  const std::string song = "D:\\Music\\Long Mix.flac";
  // 500 MiB is 524,288,000 bytes, so a full read prints as 524 MB, since the report divides by
  // 1e6.
  constexpr uint64_t kSongBytes = uint64_t{500} << 20;
  const fs::path copy = folder / cached_name(song, {1, kSongBytes});
  std::ofstream(copy).close();
  // Extends the empty file without writing data; where the file system supports holes it takes
  // almost no disk space, and it reads back as zeros.
  fs::resize_file(copy, kSongBytes);
  // The index was last built before this copy existed, so it must be dropped for the song to be
  // found.
  client.invalidate_cache_index();

  // The route added below holds a reference to `client`, which is declared earlier and therefore
  // outlives the server.
  auto server = media::MediaServer::start({.allowed_origin = "vel://localhost"});
  if (!server) {
    std::fprintf(stderr, "media server: %s\n", server.error().c_str());
    return 1;
  }
  (*server)->add_route(std::string(kSongRoute), [&](const media::MediaRequest& r) { return serve_song(client, r); });
  const std::string base = (*server)->base();
  const std::string target = base.substr(base.find('/', 7)) + "/s?p=" + url_encode(song);

  std::vector<double> firsts;
  for (int i = 0; i < 20; ++i) {
    // Spreads 20 starts evenly, 26,214,400 bytes apart. The last is 498,073,600, so its range of
    // 65,536 bytes (both ends are inclusive) still lies inside the song.
    const uint64_t offset = kSongBytes / 20 * i;
    firsts.push_back(ranged_get((*server)->port(), target, fmt::format("bytes={}-{}", offset, offset + 65535))
                         .first_byte_ms);
  }
  // Sorted so that the middle element serves as the median and the last as the worst.
  std::ranges::sort(firsts);
  const RangeRead whole = ranged_get((*server)->port(), target, "bytes=0-");
  std::printf("/s on a cached 500 MB song: first byte of a 64 KiB range median %.2f ms, worst %.2f ms; "
              "bytes=0- read %.0f MB in %.0f ms (%.0f MB/s)\n",
              firsts[firsts.size() / 2], firsts.back(), whole.body_bytes / 1e6, whole.total_ms,
              whole.body_bytes / 1e6 / (whole.total_ms / 1000));
  // Only the whole read's byte count decides the exit status; the timings never fail the run.
  return whole.body_bytes == kSongBytes ? 0 : 1;
}
