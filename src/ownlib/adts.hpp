#pragma once
// The length of a raw AAC (ADTS) stream, found by walking its frame headers:
// the tag library reads the ID3v2 tag of such a file but not its length.
#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace velmo::ownlib {

// Seconds, or nothing when no ADTS frame is found. Leading ID3v2 tags are
// skipped; the walk ends at the first header that does not fit.
std::optional<double> adts_duration(const std::string& path);

// The same walk over a whole file's bytes already in memory.
std::optional<double> adts_duration_of(std::span<const uint8_t> bytes);

}  // namespace velmo::ownlib
