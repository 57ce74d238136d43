#pragma once
// Semantic versions as the update manifest gives them: "1.2.3", an optional
// pre-release ("-beta.2") and optional build metadata ("+linux"), ordered by
// semantic-version precedence (a pre-release comes before its release, build
// metadata does not count).
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velmo::update {

struct SemanticVersion {
  uint64_t major = 0, minor = 0, patch = 0;
  std::vector<std::string> pre_release;  // the dot-separated identifiers
};

// nullopt for text that is not a semantic version (leading zeros, empty
// identifiers, characters outside [0-9A-Za-z-], numbers beyond 64 bits).
std::optional<SemanticVersion> parse_semantic_version(std::string_view text);

// Negative, zero or positive as `a` comes before, level with or after `b`.
int compare_versions(const SemanticVersion& a, const SemanticVersion& b);

}  // namespace velmo::update
