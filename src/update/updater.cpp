#include "update/updater.hpp"

#include <fmt/format.h>

#include <chrono>

#include "diag/diag_log.hpp"
#include "update/minisign.hpp"
#include "util/http_client.hpp"

namespace velmo::update {

namespace {

using namespace std::chrono_literals;

constexpr size_t kManifestLimit = 1u << 20;
constexpr size_t kPackageLimit = 256u << 20;

bool successful(long status) { return status >= 200 && status < 300; }

Result<std::string> download_package(const UpdateSource& source, const UpdateOffer& offer) {
  auto got = http_get({.url = offer.url,
                       .headers = {"Accept: application/octet-stream"},
                       .timeout = 15min,
                       .max_body = kPackageLimit,
                       .https_only = !source.plain_http});
  if (!got) return fail(fmt::format("The update could not be downloaded: {}", got.error().text));
  if (!successful(got->status)) return fail(fmt::format("Download request failed with status: {}", got->status));
  return std::move(got->body);
}

// The settings, then the install: both answered without the network.
Status ready_to_update(const Updater& updater) {
  if (!updater.source.set_up()) return fail(std::string(kNotSetUp));
  if (!updater.self || !updater.self->is_install()) return fail(std::string(kPackageManagerCopy));
  return {};
}

}  // namespace

Result<std::optional<UpdateOffer>> fetch_update_offer(const UpdateSource& source) {
  auto got = http_get({.url = source.endpoint,
                       .headers = {"Accept: application/json"},
                       .timeout = 30s,
                       .max_body = kManifestLimit,
                       .https_only = !source.plain_http});
  // A failure after a successful status is a body that could not be taken
  // whole; any other is the exchange itself (a refused redirect among them).
  if (!got && successful(got.error().status))
    return fail(fmt::format("The update information could not be read: {}", got.error().text));
  if (!got) return fail(fmt::format("Could not reach the update server: {}", got.error().text));
  if (got->status == 204) return std::nullopt;
  if (!successful(got->status)) return fail(fmt::format("The update server answered with status {}", got->status));
  auto offer = read_update_manifest(got->body);
  if (!offer) return std::unexpected(offer.error());
  return newer_than(std::move(*offer), VELMO_VERSION);
}

Result<std::optional<UpdateOffer>> check_for_update(const Updater& updater) {
  if (auto ready = ready_to_update(updater); !ready) return std::unexpected(ready.error());
  return fetch_update_offer(updater.source);
}

Status install_update(const Updater& updater) {
  if (auto ready = ready_to_update(updater); !ready) return ready;
  auto offer = fetch_update_offer(updater.source);
  if (!offer) return std::unexpected(offer.error());
  if (!*offer) return fail(std::string(kNoUpdate));
  auto package = download_package(updater.source, **offer);
  if (!package) return std::unexpected(package.error());
  auto trusted = verify_minisign(*package, (*offer)->signature, updater.source.pubkey);
  if (!trusted) return std::unexpected(trusted.error());
  // The manifest's version is not signed: an older signed build offered as a
  // newer version would install a rollback. The signed comment must name the
  // offered version ("velmo {version} {file}"), which is newer than this one.
  if (!trusted->starts_with(fmt::format("velmo {} ", (*offer)->version)))
    return fail(fmt::format("The update's signature is not for version {}: the package was not installed",
                            (*offer)->version));
  diag::write_diag_line(fmt::format("update {} verified: replacing the program and starting it", (*offer)->version));
  if (auto replaced = updater.self->replace_and_restart(*package); !replaced) {
    diag::write_diag_line(fmt::format("update {} did not start: {}", (*offer)->version, replaced.error()));
    return replaced;
  }
  return {};
}

}  // namespace velmo::update
