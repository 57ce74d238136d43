#pragma once
// A folder's identity on this machine: the same folder reached through a link
// has the same device and inode. Walks keep the ids of the folders on their
// current path, so a link back up is never entered.
#include <sys/stat.h>

namespace velmo {

struct FolderId {
  dev_t device;
  ino_t inode;
  bool operator==(const FolderId&) const = default;
};

inline FolderId folder_id(const struct stat& st) { return {st.st_dev, st.st_ino}; }

}  // namespace velmo
