#pragma once
// Paths as the library watcher compares them: "\" and "/" both separate
// components, a run of separators counts as one and trailing separators make
// no difference, so "/m/", "/m" and "//m" name one folder. A leading
// separator is kept: "/m" and "m" differ. The texts themselves are never
// rewritten; they stay the paths the file system is asked about.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace velmo::ownlib {

bool same_path(std::string_view a, std::string_view b);

// Whether `inner` lies below `outer`: its components begin with all of
// `outer`'s and the two are not the same path ("/m/rock" is inside "/m",
// "/m2" is not).
bool is_inside(std::string_view inner, std::string_view outer);

// Hash and equality for tables keyed by path, consistent with same_path.
struct PathHash {
  std::size_t operator()(std::string_view path) const;
};
struct PathEqual {
  bool operator()(std::string_view a, std::string_view b) const { return same_path(a, b); }
};

// The folders to watch from the candidates in their order: each trimmed of
// white space, empty ones and repeats (as paths) left out, then every path
// inside another one of the list dropped in favour of the outer one.
std::vector<std::string> effective_roots(const std::vector<std::string>& candidates);

// Same length and the same path at every position.
bool same_root_list(const std::vector<std::string>& a, const std::vector<std::string>& b);

}  // namespace velmo::ownlib
