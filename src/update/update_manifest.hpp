#pragma once
// The update manifest: a JSON object with the offered "version", optional
// "notes", and the package's "url" and "signature" for this platform, under
// "platforms" → this build's platform key ("linux-x86_64") or, failing that,
// at the top level.
#include <optional>
#include <string>
#include <string_view>

#include "util/result.hpp"

namespace velmo::update {

struct UpdateOffer {
  std::string version;
  std::string notes;      // "" when the manifest has none
  std::string url;        // the package
  std::string signature;  // base64 of a minisign signature file
};

// The offer of `manifest_text`, or the sentence that says why it cannot be
// read. The version must be a semantic version.
Result<UpdateOffer> read_update_manifest(std::string_view manifest_text);

// The offer when its version is newer than `running_version`, else nullopt.
std::optional<UpdateOffer> newer_than(UpdateOffer offer, std::string_view running_version);

}  // namespace velmo::update
