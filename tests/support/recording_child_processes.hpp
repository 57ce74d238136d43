#pragma once
// Stands in for the child-process starter: records every argument vector and
// answers what the test chose, without starting anything.
#include <string>
#include <vector>

#include "desktop/child_processes.hpp"

namespace velmo::test_support {

class RecordingChildProcesses final : public desktop::ChildProcesses {
 public:
  Result<desktop::ProcessOutput> answer = desktop::ProcessOutput{};
  std::vector<std::vector<std::string>> runs;
  std::vector<std::vector<std::string>> detached;

  Result<desktop::ProcessOutput> run(const std::vector<std::string>& argv) override {
    runs.push_back(argv);
    return answer;
  }
  Status start_detached(const std::vector<std::string>& argv) override {
    detached.push_back(argv);
    if (!answer) return std::unexpected(answer.error());
    return {};
  }
};

}  // namespace velmo::test_support
