/*
 * Maps request paths to entries of the embedded table and decodes their brotli streams. A request
 * goes through resolve, which tries several names with find, and the entry found is then handed to
 * contents for its bytes. Large files are kept decoded in a cache guarded by a mutex, and
 * decode_named_by fills that cache ahead of time for the files a page names.
 */
#include "pages/page_assets.hpp"

#include <brotli/decode.h>

#include <algorithm>

#include "util/percent_decode.hpp"

namespace velmo::pages {

namespace {

// Files at least this big stay decoded in memory after their first request.
constexpr size_t kKeepDecodedFrom = 256 * 1024;

}  // namespace

const AssetEntry* PageAssets::find(std::string_view path) const {
  std::string key;
  if (path.empty() || path.front() != '/') {
    // `key` is declared outside this block because `path` views it until the search is over.
    key = "/";
    key += path;
    path = key;
  }
  auto it = std::lower_bound(table_.begin(), table_.end(), path,
                             [](const AssetEntry& e, std::string_view p) { return e.path < p; });
  // The search gives the first entry not below `path`, which may be another file, hence the
  // equality test.
  return it != table_.end() && it->path == path ? &*it : nullptr;
}

const AssetEntry* PageAssets::resolve(std::string_view request_path) const {
  auto path = percent_decode(request_path);
  // A malformed escape names no file: it is answered as an unknown path is.
  if (!path) return find("/index.html");
  if (!path->empty() && path->back() == '/') path->pop_back();
  if (path->empty() || *path == "/") return find("/index.html");
  // "/credits/" has lost its slash by now and is tried as "/credits", "/credits.html" and
  // "/credits/index.html".
  for (const char* suffix : {"", ".html", "/index.html"}) {
    if (const AssetEntry* e = find(*path + suffix)) return e;
  }
  return find("/index.html");
}

Result<Bytes> brotli_decode(const unsigned char* data, size_t size, size_t size_hint) {
  Bytes out(size_hint);
  size_t out_size = size_hint;
  // One-shot decoding when the raw size is known; it is exact for our table.
  if (BrotliDecoderDecompress(size, data, &out_size, out.data()) == BROTLI_DECODER_RESULT_SUCCESS &&
      out_size == size_hint)
    return out;

  // Fall back to streaming, growing the buffer 4 KiB of work at a time.
  BrotliDecoderState* st = BrotliDecoderCreateInstance(nullptr, nullptr, nullptr);
  if (!st) return fail("out of memory");
  // Drops whatever the one-shot attempt wrote, as the stream is decoded again from its start.
  out.clear();
  size_t avail_in = size;
  const uint8_t* next_in = data;
  BrotliDecoderResult r;
  do {
    uint8_t buf[4096];
    size_t avail_out = sizeof buf;
    uint8_t* next_out = buf;
    r = BrotliDecoderDecompressStream(st, &avail_in, &next_in, &avail_out, &next_out, nullptr);
    out.insert(out.end(), buf, next_out);
  } while (r == BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT);
  BrotliDecoderDestroyInstance(st);
  // A stream cut short ends the loop asking for more input and fails here as well.
  if (r != BROTLI_DECODER_RESULT_SUCCESS) return fail("the embedded file is damaged");
  return out;
}

Result<std::shared_ptr<const Bytes>> PageAssets::contents(const AssetEntry& entry) const {
  const bool keep = entry.raw_size >= kKeepDecodedFrom;
  if (keep) {
    std::lock_guard lock(cache_mutex_);
    if (auto it = kept_.find(&entry); it != kept_.end()) return it->second;
  }
  auto bytes = brotli_decode(entry.stored, entry.stored_size, entry.raw_size);
  if (!bytes) return std::unexpected(bytes.error());
  auto shared = std::make_shared<const Bytes>(std::move(*bytes));
  // The lock is not held while decoding, so two threads may decode the same file at once. The
  // first to arrive here is kept, and the other still returns its own equal copy.
  if (keep) {
    std::lock_guard lock(cache_mutex_);
    kept_.emplace(&entry, shared);
  }
  return shared;
}

std::vector<std::string_view> PageAssets::decode_named_by(std::string_view page) const {
  std::vector<std::string_view> decoded;
  const AssetEntry* entry = find(page);
  if (!entry) return decoded;
  const auto text = contents(*entry);
  if (!text) return decoded;
  // The page names its files as quoted absolute paths.
  const std::string_view html(reinterpret_cast<const char*>((*text)->data()), (*text)->size());
  // In src="/app.js" `at` is the opening quote and the name runs from the slash to the next quote.
  // A match that is no path, such as the end of src="x"/>, finds no entry and the search moves on.
  for (size_t at = html.find("\"/"); at != std::string_view::npos; at = html.find("\"/", at + 1)) {
    const size_t end = html.find('"', at + 1);
    if (end == std::string_view::npos) break;
    const AssetEntry* named = find(html.substr(at + 1, end - at - 1));
    // contents is called here for its effect on the cache. The path added views the table's text,
    // not the decoded page, which is released on return if it was too small to keep.
    if (named && named->raw_size >= kKeepDecodedFrom && contents(*named)) decoded.push_back(named->path);
  }
  return decoded;
}

}  // namespace velmo::pages
