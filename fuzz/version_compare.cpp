// Two semantic versions as an update manifest and this build give them.
#include "fuzz_bytes.hpp"
#include "update/update_version.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace velmo::update;
  const auto parts = velmo::fuzz::split(velmo::fuzz::as_text(data, size), '\n', 2);
  const auto a = parse_semantic_version(parts[0]);
  const auto b = parse_semantic_version(parts[1]);
  if (!a || !b) return 0;
  // An order: each version level with itself, the comparison antisymmetric.
  const int ab = compare_versions(*a, *b);
  const int ba = compare_versions(*b, *a);
  if (compare_versions(*a, *a) != 0 || (ab < 0) != (ba > 0) || (ab == 0) != (ba == 0)) __builtin_trap();
  return 0;
}
