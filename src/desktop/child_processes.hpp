#pragma once
// Starting other programs: always an argument vector, never a shell line, so
// no argument can change what gets run.
#include <string>
#include <vector>

#include "util/result.hpp"

namespace velmo::desktop {

struct ProcessOutput {
  int exit_status = 0;  // the exit code, or 128 + the signal that ended it
  std::string out;
  std::string err;
};

class ChildProcesses {
 public:
  virtual ~ChildProcesses() = default;
  // Runs argv[0] (searched on PATH) with stdin from /dev/null, reads both of
  // its outputs to their end and waits for it. Fails only when it cannot be
  // started: "{strerror} (os error {n})".
  virtual Result<ProcessOutput> run(const std::vector<std::string>& argv) = 0;
  // Starts argv[0] without waiting; a thread of its own reaps it.
  virtual Status start_detached(const std::vector<std::string>& argv) = 0;
};

// The real starter, through posix_spawnp.
class SpawnedProcesses final : public ChildProcesses {
 public:
  Result<ProcessOutput> run(const std::vector<std::string>& argv) override;
  Status start_detached(const std::vector<std::string>& argv) override;
};

}  // namespace velmo::desktop
