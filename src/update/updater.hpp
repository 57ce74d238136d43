#pragma once
// The self-update: check the manifest for a newer version, then download the
// package, verify its signature before anything is written, and hand over to
// it. Every step is a fresh look; nothing is kept between calls.
#include <optional>
#include <string_view>

#include "update/self_install.hpp"
#include "update/update_manifest.hpp"
#include "update/update_source.hpp"
#include "util/result.hpp"

namespace velmo::update {

inline constexpr std::string_view kNotSetUp = "Updates are not set up for this build";
inline constexpr std::string_view kPackageManagerCopy = "Updates for this copy come from the system's package manager";
inline constexpr std::string_view kNoUpdate = "No update right now";

// What the update commands reach: where updates come from, and the running
// program (null when it cannot be found, which counts as no install).
struct Updater {
  const UpdateSource& source;
  SelfInstall* self;
};

// The offer newer than this build, or nullopt (a 204 answer, an older or
// equal version). Asks the network.
Result<std::optional<UpdateOffer>> fetch_update_offer(const UpdateSource& source);

// The check as `check_update` answers it: a refusal when updates are not set
// up or this copy is no install (it would never update itself, so "newest"
// would mislead), null when nothing newer is offered, the offer otherwise.
Result<std::optional<UpdateOffer>> check_for_update(const Updater& updater);

// Checks again, downloads, verifies and replaces the program; returns only
// when that failed, or, with a stand-in, after leaving.
Status install_update(const Updater& updater);

}  // namespace velmo::update
