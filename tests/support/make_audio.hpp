#pragma once
// Makes a tiny tagged audio file through tests/fixtures/make-audio (ffmpeg),
// started with an argument vector and waited for. Each tag is "KEY=VALUE".
#include <spawn.h>
#include <sys/wait.h>

#include <filesystem>
#include <string>
#include <vector>

extern char** environ;

namespace velmo::test_support {

inline bool make_audio(const std::filesystem::path& out, double seconds, const std::vector<std::string>& tags = {}) {
  std::vector<std::string> args = {VELMO_FIXTURES "/make-audio", out.string(), std::to_string(seconds)};
  args.insert(args.end(), tags.begin(), tags.end());
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return false;
  int status = 0;
  return waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace velmo::test_support
