/*
 * Registers the program with the desktop once the data base folder and the program path are known,
 * and turns the outcome into a status text and a log. Each write and the cache refresh adds one
 * line to a Report, and a failed step does not stop the later ones. run_registration stores the
 * status in a mutex-guarded cell, which registration_status can read at any time, also before
 * registration has ended.
 */
#include "shell/registration.hpp"

#include <fmt/format.h>

#include <mutex>
#include <optional>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include "shell/desktop_entry.hpp"
#include "util/atomic_file.hpp"
#include "util/data_dir.hpp"
#include "util/os_error.hpp"
#include "util/text.hpp"
#include "util/utf8.hpp"

namespace velmo::shell {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kFormerEntryName = "com.quorle.standalone.desktop";
constexpr std::string_view kMarker = ".old-menu-removed";
constexpr std::string_view kLogName = "explorer-menu.log";

std::mutex status_mutex;
// Empty until the first status is set. That differs from a stored "", which means success and also
// blocks later texts.
std::optional<std::string> status_cell;

// The former product's desktop entry and service menu go once per data folder.
void remove_former_entries_once(const fs::path& data, const fs::path& base) {
  // Errors here are ignored, as an entry that is already gone is the wanted state. The marker is
  // written last, so a run that stops before it repeats the removal at the next start.
  std::error_code ec;
  if (fs::exists(data / kMarker, ec)) return;
  fs::remove(base / "applications" / kFormerEntryName, ec);
  fs::remove(base / "kio" / "servicemenus" / kFormerEntryName, ec);
  // The data folder may not exist yet, and the marker has to go into it.
  fs::create_directories(data, ec);
  (void)write_file_atomically(data / kMarker, "");
}

// The report's lines and its failure count.
class Report {
 public:
  void add(std::string_view what, const Status& outcome) {
    if (outcome) {
      lines_.push_back(fmt::format("ok      {}", what));
    } else {
      lines_.push_back(fmt::format("FAILED  {}  ->  {}", what, outcome.error()));
      ++failed_;
    }
  }
  size_t failed() const { return failed_; }
  // Each add leaves exactly one line, whatever its outcome, so the lines count the steps tried.
  size_t total() const { return lines_.size(); }
  std::string text(std::string_view program) const {
    return fmt::format("VELMO file manager menu registration\r\nexe: {}\r\n{} of {} desktop entry writes failed\r\n\r\n{}\r\n",
                       program, failed_, total(), fmt::join(lines_, "\r\n"));
  }

 private:
  std::vector<std::string> lines_;
  size_t failed_ = 0;
};

// A folder that cannot be made is reported with its own error, and the write is not tried.
Status write_into(const fs::path& folder, std::string_view name, std::string_view text, mode_t mode) {
  std::error_code ec;
  fs::create_directories(folder, ec);
  if (ec) return fail(os_error_text(ec));
  return write_file_atomically(folder / name, text, {}, mode);
}

// A run without a result passes its own error on; a nonzero exit status fails with the tool's
// error output, made valid text and trimmed to fit one log line.
Status run_tool(desktop::ChildProcesses& children, const std::vector<std::string>& argv) {
  auto ran = children.run(argv);
  if (!ran) return std::unexpected(ran.error());
  if (ran->exit_status != 0) return fail(std::string(trim_white_space(to_valid_utf8(ran->err))));
  return {};
}

// A log that cannot be written does not change the status.
std::string finish(const fs::path& data, const std::string& status, const std::string& log) {
  (void)write_file_atomically(data / kLogName, log);
  return status;
}

std::string did_not_run(const fs::path& data, const std::string& why) {
  const std::string status = fmt::format("could not register ({})", why);
  return finish(data, status, fmt::format("registration did not run: {}\r\n", status));
}

}  // namespace

Result<fs::path> running_program() {
  std::error_code ec;
  auto path = fs::read_symlink("/proc/self/exe", ec);
  if (ec) return fail(os_error_text(ec));
  return path;
}

std::string register_explorer_menu(const fs::path& data, desktop::ChildProcesses& children,
                                   const Result<fs::path>& program) {
  const auto base = data_base_dir();
  if (!base) return did_not_run(data, base.error());
  // Done before the program is checked, so the former entries go even when its path is unknown.
  remove_former_entries_once(data, *base);
  if (!program) return did_not_run(data, program.error());
  const std::string program_text = to_valid_utf8(program->native());
  const auto exec = exec_argument(program_text);
  if (!exec) return did_not_run(data, "the program path holds a control character");

  Report report;
  const fs::path applications = *base / "applications";
  const fs::path service_menus = *base / "kio" / "servicemenus";
  report.add(fmt::format("write {}", (applications / kDesktopEntryName).native()),
             write_into(applications, kDesktopEntryName, desktop_entry_text(*exec), 0644));
  // Dolphin only offers service menus that are executable.
  for (const auto& [name, text] : {std::pair{kAudioServiceMenuName, audio_service_menu_text(*exec)},
                                   std::pair{kFolderServiceMenuName, folder_service_menu_text(*exec)}}) {
    report.add(fmt::format("write {}", (service_menus / name).native()), write_into(service_menus, name, text, 0755));
  }
  // The earlier single menu would keep offering play on folders.
  std::error_code ec;
  fs::remove(service_menus / kFormerServiceMenuName, ec);
  const std::vector<std::string> refresh = {"update-desktop-database", "-q", applications.native()};
  // The refresh comes after the entry is written, because the tool builds its cache from the
  // entries it finds in that folder.
  report.add(fmt::format("{}", fmt::join(refresh, " ")), run_tool(children, refresh));

  // The total is four: the desktop entry, two service menus and the refresh. With one failure the
  // text reads "could not register (1 of 4 desktop entry writes failed)".
  const std::string status =
      report.failed() == 0
          ? std::string()
          : fmt::format("could not register ({} of {} desktop entry writes failed)", report.failed(), report.total());
  return finish(data, status, report.text(program_text));
}

void run_registration(const fs::path& data, desktop::ChildProcesses& children) {
  set_registration_status(register_explorer_menu(data, children, running_program()));
}

void set_registration_status(const std::string& status) {
  std::lock_guard lock(status_mutex);
  // Only the first text is kept, even when it is "".
  if (!status_cell) status_cell = status;
}

std::string registration_status() {
  std::lock_guard lock(status_mutex);
  return status_cell.value_or("");
}

}  // namespace velmo::shell
