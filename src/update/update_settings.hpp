#pragma once
// The self-update's build settings; an empty endpoint or key means this build
// does not update itself.
#include <string_view>

namespace velmo::update {

struct UpdaterSettings {
  std::string_view endpoint;  // the update manifest, an https address ending /updates/velmo.json
  std::string_view pubkey;    // base64 of a minisign public-key file
  std::string_view platform;  // the manifest's entry for this build: "linux-x86_64"
};

const UpdaterSettings& updater_settings();

}  // namespace velmo::update
