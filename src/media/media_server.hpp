#pragma once
// The media server: the pages' <audio> elements cannot play from the page
// scheme, so songs, covers and skin files reach them over loopback HTTP.
// It listens on 127.0.0.1 at an ephemeral port; every address begins with a
// random token made for this run; the Host header must name that address;
// only GET and HEAD are served; files are streamed with byte ranges.
// The base address holds the token: it goes to the pages, never to a log.
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <variant>

#include "util/result.hpp"
#include "util/unique_fd.hpp"

namespace velmo::media {

// One request as a route sees it: for "/{token}/asset/x?y", the route "asset"
// gets rest "/x" and query "y" (both still percent-encoded).
struct MediaRequest {
  std::string_view rest;
  std::string_view query;
  // True once the page has closed the connection (or the server stops): work
  // done only for this answer may end there.
  std::function<bool()> page_gone = [] { return false; };
  // Claims a place among the answers that wait on another machine. They may
  // hold at most half the connections, so a local file or a page asset always
  // finds room; false when that half is full. The place is given back when
  // the route returns.
  std::function<bool()> claim_slow_place = [] { return true; };
};

// A regular file opened by the route; the server answers ranges from it.
struct MediaFile {
  UniqueFd fd;
  std::string content_type;
};

// A small answer built in memory: errors, or a picture held in memory.
struct MediaBody {
  unsigned status = 200;
  std::string content_type = "text/plain";
  std::string body;
};

using MediaReply = std::variant<MediaFile, MediaBody>;
// Runs on the connection's own thread, so it may block (a download, say).
using MediaRoute = std::function<MediaReply(const MediaRequest&)>;

struct MediaServerOptions {
  // The only origin allowed to read answers from script (the pages' origin).
  std::string allowed_origin;
  // At the cap, a new connection closes the one that has waited longest
  // without a complete request; it is refused only when every connection is
  // answering one.
  size_t max_connections = 64;
  size_t max_header_bytes = 8 * 1024;
  // How long a request header may take to arrive in all: counted from the
  // connection's start for its first request, from the first byte for each
  // later one on a kept-alive connection.
  std::chrono::milliseconds header_timeout{std::chrono::seconds(5)};
  // How long a kept-alive connection may sit idle between requests.
  std::chrono::milliseconds idle_timeout{std::chrono::seconds(30)};
  // How long one write may wait for the reader.
  std::chrono::milliseconds write_timeout{std::chrono::seconds(120)};
};

class MediaServer {
 public:
  // Binds 127.0.0.1 on a free port and starts accepting on a thread of its own.
  static Result<std::unique_ptr<MediaServer>> start(MediaServerOptions options);
  // Stops accepting, ends every connection and waits for their threads.
  ~MediaServer();

  // "http://127.0.0.1:{port}/{token}": every address of this run begins so.
  const std::string& base() const;
  std::uint16_t port() const;

  // Serves "/{token}/{name}..." through `route`; routes may be added while
  // the server runs. A later route of the same name replaces the earlier one.
  void add_route(std::string name, MediaRoute route);

  struct Impl;

 private:
  explicit MediaServer(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

// The page script that gives every page the base as the read-only global
// `__velMediaBase`, read by the front end's bridge module.
std::string media_base_script(std::string_view base);

}  // namespace velmo::media
