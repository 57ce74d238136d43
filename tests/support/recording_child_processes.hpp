#pragma once
// Stands in for the child-process starter: records every argument vector and
// answers what the test chose, without starting anything.
#include <map>
#include <string>
#include <vector>

#include "desktop/child_processes.hpp"

namespace velmo::test_support {

class RecordingChildProcesses final : public desktop::ChildProcesses {
 public:
  Result<desktop::ProcessOutput> answer = desktop::ProcessOutput{};
  std::vector<std::vector<std::string>> runs;
  std::vector<std::vector<std::string>> detached;
  // Detached starts that fail, by their number from 0, with the error text;
  // a failing start is recorded too.
  std::map<size_t, std::string> failing_starts;

  Result<desktop::ProcessOutput> run(const std::vector<std::string>& argv) override {
    runs.push_back(argv);
    return answer;
  }
  Status start_detached(const std::vector<std::string>& argv) override {
    detached.push_back(argv);
    if (auto it = failing_starts.find(detached.size() - 1); it != failing_starts.end()) return fail(it->second);
    if (!answer) return std::unexpected(answer.error());
    return {};
  }
};

}  // namespace velmo::test_support
