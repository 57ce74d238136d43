/*
 * Answers song and cover requests for a path that may lie on this computer or on the joined
 * server. Both entry points decode the path from the query, refuse one that fails the route check
 * with 400, and look at the local disk before turning to the server. A download starts only after
 * claim_slow_place has granted a place, and a refusal becomes 503. Songs go out as open
 * descriptors, covers as bytes in memory.
 */
#include "netlib/srv_routes.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fmt/format.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <functional>
#include <optional>
#include <system_error>
#include <thread>

#include "media/route_path.hpp"
#include "netlib/net_client.hpp"
#include "tagedit/tag_file.hpp"
#include "tagedit/tags.hpp"
#include "util/atomic_file.hpp"
#include "util/text.hpp"

namespace velmo::netlib {

namespace fs = std::filesystem;
using media::MediaBody;
using media::MediaFile;
using media::MediaReply;
using media::MediaRequest;

namespace {

constexpr std::array kPictureFiles = {"cover.jpg", "folder.jpg", "front.jpg", "cover.png",
                                      "folder.png", "front.png", "AlbumArtSmall.jpg"};
constexpr auto kNoCoverFor = std::chrono::seconds(86400);
constexpr std::string_view kCannotOpen = "can't open the cached copy";

// A regular file opened without blocking (a named pipe cannot hold the
// thread); none for anything else.
UniqueFd open_regular(const std::string& path) {
  // The type is checked on the open descriptor, so the file tested is the file served even if the
  // name is replaced meanwhile.
  UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  struct stat st {};
  if (!fd || ::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) return UniqueFd();
  return fd;
}

// The whole of a regular file of at most kCoverLimit bytes.
std::optional<std::string> read_picture_file(const fs::path& file) {
  const UniqueFd fd = open_regular(file.native());
  if (!fd) return std::nullopt;
  std::string bytes;
  char buffer[65536];
  while (true) {
    const ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return std::nullopt;
    if (n == 0) return bytes;
    // Checked before appending, so bytes never exceeds 32 MiB (33,554,432): a file of exactly that
    // size is accepted, one byte more gives nothing. Counting what is read also covers a file that
    // grows during the loop.
    if (bytes.size() + static_cast<size_t>(n) > kCoverLimit) return std::nullopt;
    bytes.append(buffer, static_cast<size_t>(n));
  }
}

// stat needs no read permission on the file itself, so this can be true for a file that
// open_regular fails to open; serve_song relies on that difference.
bool is_local_file(const std::string& path) {
  struct stat st {};
  return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

MediaBody picture(std::string bytes) {
  return MediaBody{200, std::string(cover_content_type(bytes)), std::move(bytes)};
}

// The first tag with pictures decides: its front cover, else its first.
std::optional<std::string> tag_picture(const std::string& path) {
  auto file = tagedit::open_tag_file(path);
  if (!file) return std::nullopt;
  for (auto& tag : tagedit::read_tag_list(*file, tagedit::Pictures::Read)) {
    if (tag.pictures.empty()) continue;
    for (auto& p : tag.pictures)
      if (p.type == 3) return std::move(p.bytes);
    return std::move(tag.pictures.front().bytes);
  }
  return std::nullopt;
}

MediaReply local_cover(const std::string& path) {
  if (auto bytes = tag_picture(path)) return picture(std::move(*bytes));
  const fs::path folder = fs::path(path).parent_path();
  // With no folder part the joined names would be relative and pick up pictures from the working
  // directory.
  if (folder.empty()) return MediaBody{404};
  for (const char* name : kPictureFiles)
    if (auto bytes = read_picture_file(folder / name)) return picture(std::move(*bytes));
  return MediaBody{404};
}

// An empty cover file written less than a day ago: the server had none.
bool recently_coverless(const fs::path& file) {
  std::error_code ec;
  const auto written = fs::last_write_time(file, ec);
  if (ec) return false;
  const auto now = fs::file_time_type::clock::now();
  // A time in the future, as after the clock was set back, does not count as recent, so it cannot
  // hold the cover off for longer than a day. A file 86,399 seconds old still counts; at 86,400
  // the server is asked again.
  return written <= now && std::chrono::floor<std::chrono::seconds>(now - written) < kNoCoverFor;
}

// Whole, under a name of this thread's own, so a reader or a second writer
// never sees half a picture.
void save_cover(const fs::path& file, std::string_view bytes) {
  // A failed write is ignored: the answer in hand is still sent, and a later request can ask the
  // server again.
  const auto temp = file.parent_path() / fmt::format(".{}.{}.tmp", file.filename().native(),
                                                     std::hash<std::thread::id>{}(std::this_thread::get_id()));
  (void)write_file_atomically(file, bytes, temp);
}

MediaReply server_cover(NetClient& client, const std::string& path, const MediaRequest& request) {
  const fs::path covers = cache_folder(client.state().data_dir()) / "covers";
  const fs::path file = covers / (cache_key(path) + ".img");
  // A cached picture or a fresh empty file answers here without a slow place or the network. An
  // empty file a day old falls through to ask the server again.
  if (auto bytes = read_picture_file(file)) {
    if (!bytes->empty()) return picture(std::move(*bytes));
    if (recently_coverless(file)) return MediaBody{404};
  }

  const auto server = client.state().cfg_snapshot().parent;
  if (!server) return MediaBody{404};
  if (!request.claim_slow_place()) return MediaBody{503, "text/plain", std::string(kTooManyDownloads)};
  auto answer = http_get_raw(server->ip, server->port,
                             fmt::format("/child/cover?t={}&p={}", url_encode(server->token), url_encode(path)),
                             client.options().cover_http, request.page_gone);
  if (!answer) return MediaBody{404};
  std::error_code ignored;
  fs::create_directories(covers, ignored);
  if (answer->status == 404) {
    save_cover(file, "");
    return MediaBody{404};
  }
  // Unlike the server's own 404, a status such as 500, a failed request or a body that read_all
  // does not deliver stores nothing, so the next request tries again at once.
  if (answer->status != 200) return MediaBody{404};
  auto bytes = answer->body.read_all(kCoverLimit);
  if (!bytes) return MediaBody{404};
  save_cover(file, *bytes);
  return picture(std::move(*bytes));
}

}  // namespace

MediaReply serve_song(NetClient& client, const MediaRequest& request) {
  const std::string path = song_path_of_query(request.query);
  if (!media::is_route_path(path)) return MediaBody{400};
  const std::string content_type(song_content_type(path));
  if (UniqueFd local = open_regular(path)) return MediaFile{std::move(local), content_type};
  // A song on this computer that cannot be opened is no server song either.
  if (is_local_file(path)) {
    client.log(path, kCannotOpen);
    return MediaBody{404};
  }
  // Claimed only after the local file was ruled out, so songs on this computer never take up a
  // download place.
  if (!request.claim_slow_place()) {
    client.log(path, kTooManyDownloads);
    return MediaBody{503, "text/plain", std::string(kTooManyDownloads)};
  }
  auto copy = client.fetch_server_file(path, request.page_gone);
  if (!copy) {
    // Nobody reads the answer of a request the page gave up.
    if (copy.error() != kAbandoned) client.log(path, copy.error());
    return MediaBody{503, "text/plain", copy.error()};
  }
  UniqueFd fd = open_regular(copy->native());
  if (!fd) {
    client.log(path, kCannotOpen);
    return MediaBody{404};
  }
  return MediaFile{std::move(fd), content_type};
}

MediaReply serve_cover(NetClient& client, const MediaRequest& request) {
  const std::string path = song_path_of_query(request.query);
  if (!media::is_route_path(path)) return MediaBody{400};
  // The choice is final: a local song without a picture gets the 404 of local_cover, and the
  // server is not asked.
  return is_local_file(path) ? local_cover(path) : server_cover(client, path, request);
}

}  // namespace velmo::netlib
