/*
 * Puts a new package in place of the program's file and starts it. replace_and_restart keeps the
 * old program under a second name, so that a failed start can be undone, and calls leave_ only
 * after the new one has started. remove_previous_program deletes the kept copy.
 */
#include "update/self_install.hpp"

#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "util/atomic_file.hpp"
#include "util/os_error.hpp"

namespace velmo::update {

namespace fs = std::filesystem;

namespace {

// Removes `file`; one that is not there counts as removed.
Status remove_if_there(const fs::path& file) {
  if (::unlink(file.c_str()) != 0 && errno != ENOENT) return fail(os_error_text(errno));
  return {};
}

}  // namespace

Result<fs::path> running_program() {
  std::error_code ec;
  fs::path program = fs::read_symlink("/proc/self/exe", ec);
  if (ec) return fail(os_error_text(ec));
  return program;
}

bool SelfInstall::is_install() const {
  const fs::path folder = program_.parent_path();
  std::error_code ec;
  // Linking, renaming and unlinking need write and search rights on the folder, not on the program
  // file.
  return fs::is_regular_file(program_, ec) && fs::is_regular_file(folder / kInstallMarker, ec) &&
         ::access(folder.c_str(), W_OK | X_OK) == 0;
}

fs::path SelfInstall::previous_program() const {
  fs::path previous = program_;
  // Appends to the whole name, so "app.bin" gives "app.bin.old", in the same folder.
  previous += ".old";
  return previous;
}

Status SelfInstall::replace_and_restart(std::string_view package) {
  std::lock_guard lock(replacing_);
  const fs::path previous = previous_program();
  if (auto stale = remove_if_there(previous); !stale) return stale;
  // link refuses a name already taken, hence the removal above; unlike a rename, it leaves
  // program_ in place.
  if (::link(program_.c_str(), previous.c_str()) != 0) return fail(os_error_text(errno));
  if (auto written = write_file_atomically(program_, package, {}, 0755); !written) {
    ::unlink(previous.c_str());
    return written;
  }

  std::vector<std::string> argv{program_.string()};
  argv.insert(argv.end(), args_.begin(), args_.end());
  argv.emplace_back(kReplaceFlag);
  if (auto started = children_.start_detached(argv); !started) {
    // The new program did not run: the old one goes back in one step.
    if (::rename(previous.c_str(), program_.c_str()) == 0) sync_folder(program_.parent_path());
    return started;
  }
  leave_();
  return {};
}

bool SelfInstall::remove_previous_program() const {
  if (!is_install()) return false;
  return ::unlink(previous_program().c_str()) == 0;
}

}  // namespace velmo::update
