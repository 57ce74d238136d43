#pragma once
// The one HTTPS client of the program (libcurl): a fresh handle per request,
// certificates checked, redirects followed to https only, and a loopback
// address never sent through a proxy.
#include <chrono>
#include <cstddef>
#include <string>
#include <vector>

#include "util/result.hpp"

namespace velmo {

struct HttpRequest {
  std::string url;
  std::vector<std::string> headers;  // "Name: value"
  // The whole exchange: connecting, sending, waiting and receiving.
  std::chrono::milliseconds timeout{12000};
  // A longer body fails the read.
  std::size_t max_body = 5 * 1024 * 1024;
  // Refuses a plain http address; redirects lead only to https in any case.
  bool https_only = false;
};

struct HttpResponse {
  long status = 0;
  std::string body;
};

// What went wrong when no complete answer came: `status` 0 means no HTTP
// answer at all; otherwise the status arrived but its body could not be
// read whole. `text` is curl's own description.
struct HttpFailure {
  long status = 0;
  std::string text;
};

std::expected<HttpResponse, HttpFailure> http_get(const HttpRequest& request);

}  // namespace velmo
