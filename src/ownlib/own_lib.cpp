#include "ownlib/own_lib.hpp"

#include "ownlib/library_db.hpp"

namespace velmo::ownlib {

std::string ScanProgress::last() const {
  const std::lock_guard lock(last_mutex_);
  return last_;
}

void ScanProgress::set_last(std::string text) {
  const std::lock_guard lock(last_mutex_);
  last_ = std::move(text);
}

std::unique_ptr<OwnLib> new_own_lib(const std::filesystem::path& data_dir) {
  auto own = std::make_unique<OwnLib>(data_dir / kLibraryFileName);
  (void)open_library_db(own->db());
  return own;
}

}  // namespace velmo::ownlib
