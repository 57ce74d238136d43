// A music server's small answers (join, revision, stat) read whole into a
// tree, with the members the client takes from them.
#include "fuzz_bytes.hpp"
#include "util/json_tree.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto tree = velmo::read_json_tree(velmo::fuzz::as_text(data, size));
  if (!tree || !tree->is_object()) return 0;
  for (const char* key : {"status", "name", "token", "rev"})
    if (const auto it = tree->find(key); it != tree->end() && it->is_string()) it->get<std::string>();
  tree->dump();
  return 0;
}
