#pragma once
// At every start the player offers itself to the desktop: its desktop entry
// and service menus under the data base, then the desktop's MIME cache
// refreshed. The outcome goes to `explorer-menu.log` in the data folder,
// rewritten each start, and to a status set once that `shell_status` answers.
#include <filesystem>
#include <string>

#include "desktop/child_processes.hpp"
#include "util/result.hpp"

namespace velmo::shell {

// The running program's own file, from /proc/self/exe.
Result<std::filesystem::path> running_program();

// Registers `program`, writes the log and answers the status text ("" when
// all went well).
std::string register_explorer_menu(const std::filesystem::path& data_dir, desktop::ChildProcesses& children,
                                   const Result<std::filesystem::path>& program);

// The registration thread's body: registers the running program and stores
// the outcome as the process's status.
void run_registration(const std::filesystem::path& data_dir, desktop::ChildProcesses& children);

// The process's status, set once (a later text is dropped); "" until set.
void set_registration_status(const std::string& status);
std::string registration_status();

}  // namespace velmo::shell
