#include "util/http_client.hpp"

#include <curl/curl.h>

#include <memory>
#include <mutex>

namespace velmo {

namespace {

struct CurlEasyFree {
  void operator()(CURL* c) const { curl_easy_cleanup(c); }
};
struct CurlListFree {
  void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};

// curl's global set-up is not safe to race with a first request on another
// thread, so it runs once before any handle is made.
void init_curl_once() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct BodySink {
  std::string body;
  std::size_t max = 0;
};

size_t collect_body(char* data, size_t size, size_t count, void* user) {
  auto& sink = *static_cast<BodySink*>(user);
  const size_t n = size * count;
  // Returning less than was handed over makes curl end the transfer.
  if (sink.body.size() + n > sink.max) return 0;
  sink.body.append(data, n);
  return n;
}

}  // namespace

std::expected<HttpResponse, HttpFailure> http_get(const HttpRequest& request) {
  init_curl_once();
  std::unique_ptr<CURL, CurlEasyFree> curl(curl_easy_init());
  if (!curl) return std::unexpected(HttpFailure{0, "could not start an HTTP request"});
  std::unique_ptr<curl_slist, CurlListFree> headers;
  for (const auto& h : request.headers) {
    curl_slist* grown = curl_slist_append(headers.get(), h.c_str());
    if (!grown) return std::unexpected(HttpFailure{0, "could not start an HTTP request"});
    (void)headers.release();
    headers.reset(grown);
  }
  BodySink sink{.body = {}, .max = request.max_body};
  char error[CURL_ERROR_SIZE] = {};
  CURL* c = curl.get();
  curl_easy_setopt(c, CURLOPT_URL, request.url.c_str());
  curl_easy_setopt(c, CURLOPT_HTTPGET, 1L);
  curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers.get());
  curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, static_cast<long>(request.timeout.count()));
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(c, CURLOPT_ERRORBUFFER, error);
  curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, collect_body);
  curl_easy_setopt(c, CURLOPT_WRITEDATA, &sink);
  curl_easy_setopt(c, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(request.max_body));
  // Plain http is for the loopback fakes of the tests; a redirect may only
  // lead to https.
  curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, request.https_only ? "https" : "http,https");
  curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(c, CURLOPT_MAXREDIRS, 5L);
  curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "https");
  curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
  // A proxy setting in the environment never catches a loopback address.
  curl_easy_setopt(c, CURLOPT_NOPROXY, "127.0.0.1,localhost");

  const CURLcode code = curl_easy_perform(c);
  long status = 0;
  curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
  if (code != CURLE_OK) {
    const std::string text = error[0] ? std::string(error) : std::string(curl_easy_strerror(code));
    return std::unexpected(HttpFailure{status, text});
  }
  return HttpResponse{status, std::move(sink.body)};
}

}  // namespace velmo
