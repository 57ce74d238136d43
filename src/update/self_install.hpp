#pragma once
// Replacing the running program with a verified package. Only a release
// install updates itself: a folder that holds the marker "velmo.install" and
// that the user may write. Any other copy (the build tree, a package
// manager's) is left to whoever put it there.
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "desktop/child_processes.hpp"
#include "util/result.hpp"

namespace velmo::update {

inline constexpr std::string_view kInstallMarker = "velmo.install";
// The flag that makes the new program take over from the running one instead
// of handing its arguments to it.
inline constexpr std::string_view kReplaceFlag = "--gapplication-replace";

// The running program's file, from /proc/self/exe.
Result<std::filesystem::path> running_program();

class SelfInstall {
 public:
  // `program` is the running program's file; `args` its arguments, program
  // path excepted; `leave` ends the process with exit code 0 once the new
  // program runs (a stand-in in tests returns).
  SelfInstall(std::filesystem::path program, std::vector<std::string> args, desktop::ChildProcesses& children,
              std::function<void()> leave)
      : program_(std::move(program)), args_(std::move(args)), children_(children), leave_(std::move(leave)) {}

  // Whether the program's folder is a release install, asked afresh.
  bool is_install() const;

  // The previous program kept beside this one during a replacement.
  std::filesystem::path previous_program() const;

  // Writes `package` (the whole new program) to a fresh hidden temp beside
  // the program, keeps the old file as "<name>.old", renames the temp over
  // the program, starts it with the current arguments and the replace flag,
  // then leaves. The program file exists at every moment. Fails with the
  // system's text, the old program back in place when it was already
  // replaced; nothing is left running differently.
  Status replace_and_restart(std::string_view package);

  // At start: removes the previous program a replacement left behind, when
  // this folder is an install. True when there was one to remove.
  bool remove_previous_program() const;

 private:
  std::filesystem::path program_;
  std::vector<std::string> args_;
  desktop::ChildProcesses& children_;
  std::function<void()> leave_;
  // Two installs at once would each move the program file around.
  std::mutex replacing_;
};

}  // namespace velmo::update
