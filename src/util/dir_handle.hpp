#pragma once
// An open folder listing, closed when its owner goes.
#include <dirent.h>

#include <memory>
#include <string>

namespace velmo {

struct DirCloser {
  void operator()(DIR* dir) const { closedir(dir); }
};

using DirHandle = std::unique_ptr<DIR, DirCloser>;

inline DirHandle open_dir(const std::string& path) { return DirHandle(opendir(path.c_str())); }

}  // namespace velmo
