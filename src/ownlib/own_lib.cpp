#include "ownlib/own_lib.hpp"

#include <fmt/format.h>

#include "diag/diag_log.hpp"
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
  // A file that cannot be used stays as it is; the log says why the library
  // shows empty.
  if (auto db = open_library_db(own->db()); !db)
    diag::write_diag_line(fmt::format("{}: {}", own->db().native(), db.error()));
  return own;
}

}  // namespace velmo::ownlib
