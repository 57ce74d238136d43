#pragma once
// How the `vel` page scheme answers a path from the asset table.
#include <map>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "pages/asset_table.hpp"
#include "util/result.hpp"

namespace velmo::pages {

using Bytes = std::vector<unsigned char>;

class PageAssets {
 public:
  explicit PageAssets(std::span<const AssetEntry> table) : table_(table) {}

  // The exact entry for `path` ("/" is put in front when missing), or nullptr.
  const AssetEntry* find(std::string_view path) const;

  // The entry a page request is answered with: the path percent-decoded and a
  // trailing "/" dropped, then tried as asked, with ".html", with
  // "/index.html", and finally "index.html" (also for a malformed escape).
  // nullptr only when the table has no index.html at all.
  const AssetEntry* resolve(std::string_view request_path) const;

  // The decompressed file. Large files are decoded once and kept, so the
  // player's bundle is not decompressed again for every window.
  Result<std::shared_ptr<const Bytes>> contents(const AssetEntry& entry) const;

  // Decodes ahead the large files that `page` names (its scripts and the
  // modules it preloads), so that their first request finds them kept.
  // Answers their paths.
  std::vector<std::string_view> decode_named_by(std::string_view page) const;

 private:
  std::span<const AssetEntry> table_;
  mutable std::mutex cache_mutex_;
  mutable std::map<const AssetEntry*, std::shared_ptr<const Bytes>> kept_;
};

// One brotli stream, decompressed.
Result<Bytes> brotli_decode(const unsigned char* data, size_t size, size_t size_hint);

}  // namespace velmo::pages
