/*
 * Turns the text of an update manifest into an offer, and drops an offer that would not move the
 * running program forward. Reading goes from the parsed tree to a valid version, then to one entry
 * that must hold both the download and its signature; the first gap ends it with an error
 * sentence. Both functions judge versions with parse_semantic_version.
 */
#include "update/update_manifest.hpp"

#include <fmt/format.h>

#include <nlohmann/json.hpp>

#include "update/update_settings.hpp"
#include "update/update_version.hpp"
#include "util/json_tree.hpp"

namespace velmo::update {

namespace {

using nlohmann::json;

const json* text_field(const json& object, const char* key) {
  const auto it = object.find(key);
  return it != object.end() && it->is_string() ? &*it : nullptr;
}

}  // namespace

Result<UpdateOffer> read_update_manifest(std::string_view manifest_text) {
  const auto read = read_json_tree(manifest_text);
  if (!read || !read->is_object()) return fail("The update information is not readable");
  const json& manifest = *read;
  const json* version = text_field(manifest, "version");
  if (!version || !parse_semantic_version(version->get_ref<const std::string&>()))
    return fail("The update information gives no valid version");

  // The platform's own entry wins; a manifest for every platform may carry
  // its package at the top level instead.
  const std::string platform(updater_settings().platform);
  // One entry supplies both fields: a platform object without a signature fails below, even when
  // the top level has one.
  const json* entry = &manifest;
  if (const auto platforms = manifest.find("platforms"); platforms != manifest.end() && platforms->is_object())
    if (const auto mine = platforms->find(platform); mine != platforms->end() && mine->is_object())
      entry = &*mine;
  const json* url = text_field(*entry, "url");
  const json* signature = text_field(*entry, "signature");
  if (!url || !signature)
    return fail(fmt::format("The update information has no download for {}", platform));

  const json* notes = text_field(manifest, "notes");
  // The fields point into the tree parsed above, so their text is copied into the offer.
  return UpdateOffer{
      .version = version->get<std::string>(),
      .notes = notes ? notes->get<std::string>() : std::string(),
      .url = url->get<std::string>(),
      .signature = signature->get<std::string>(),
  };
}

std::optional<UpdateOffer> newer_than(UpdateOffer offer, std::string_view running_version) {
  const auto offered = parse_semantic_version(offer.version);
  const auto running = parse_semantic_version(running_version);
  // With 1.2.0 running, 1.2.0 and 1.2.0-beta.1 give nullopt, while 1.10.0 is offered. A version
  // that cannot be parsed on either side also gives nullopt.
  if (!offered || !running || compare_versions(*offered, *running) <= 0) return std::nullopt;
  return offer;
}

}  // namespace velmo::update
