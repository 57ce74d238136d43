#include "update/update_settings.hpp"

namespace velmo::update {

namespace {

// The updater's manifest address and key are build settings (CMake cache
// variables, empty unless the builder supplies them).
#if !defined(VELMO_UPDATE_ENDPOINT) || !defined(VELMO_UPDATE_PUBKEY)
#error "VELMO_UPDATE_ENDPOINT and VELMO_UPDATE_PUBKEY name the update manifest and its key"
#endif

constexpr UpdaterSettings kUpdater{VELMO_UPDATE_ENDPOINT, VELMO_UPDATE_PUBKEY, "linux-x86_64"};

}  // namespace

const UpdaterSettings& updater_settings() { return kUpdater; }

}  // namespace velmo::update
