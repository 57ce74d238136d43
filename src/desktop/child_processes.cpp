/*
 * Starts programs with posix_spawnp and reaps them. run gives the child two pipes, reads both to
 * their end and then waits for its exit status; start_detached discards the output and leaves the
 * wait to a background thread.
 */
#include "desktop/child_processes.hpp"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <thread>

#include "util/os_error.hpp"
#include "util/unique_fd.hpp"

extern char** environ;

namespace velmo::desktop {

namespace {

// The pointers borrow the strings of argv, which must stay unchanged while the result is in use.
// The closing null ends the list, as exec requires.
std::vector<char*> c_argv(const std::vector<std::string>& argv) {
  std::vector<char*> out;
  for (const auto& a : argv) out.push_back(const_cast<char*>(a.c_str()));
  out.push_back(nullptr);
  return out;
}

struct Pipe {
  UniqueFd read;
  UniqueFd write;
};

Result<Pipe> make_pipe() {
  int fds[2];
  // Close-on-exec keeps these descriptors out of other children, where a stray write end would
  // delay the end of file. The dup2 copies made for the child's outputs do not carry the flag.
  if (::pipe2(fds, O_CLOEXEC) != 0) return fail(os_error_text(errno));
  return Pipe{UniqueFd(fds[0]), UniqueFd(fds[1])};
}

// Spawns with stdin from /dev/null and stdout/stderr onto the given
// descriptors (-1: /dev/null).
Result<pid_t> spawn(const std::vector<std::string>& argv, int out_fd, int err_fd) {
  if (argv.empty()) return fail(os_error_text(EINVAL));
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  if (out_fd >= 0) posix_spawn_file_actions_adddup2(&actions, out_fd, 1);
  else posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  if (err_fd >= 0) posix_spawn_file_actions_adddup2(&actions, err_fd, 2);
  else posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  auto args = c_argv(argv);
  pid_t pid = 0;
  const int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // posix_spawnp returns its error number instead of setting errno.
  if (rc != 0) return fail(os_error_text(rc));
  return pid;
}

int wait_for(pid_t pid) {
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  // A child ended by SIGKILL, signal 9, gives 137.
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return status;
}

// Reads both pipes to their end together, so a child that fills one while
// the other is unread cannot stall.
void drain(int out_fd, int err_fd, std::string& out, std::string& err) {
  std::array<pollfd, 2> fds{pollfd{out_fd, POLLIN, 0}, pollfd{err_fd, POLLIN, 0}};
  std::array<std::string*, 2> sinks{&out, &err};
  std::array<char, 4096> buf;
  int open = 2;
  while (open > 0) {
    if (::poll(fds.data(), fds.size(), -1) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    for (size_t i = 0; i < fds.size(); ++i) {
      // Any event leads to a read, not just POLLIN: a closed pipe may report only POLLHUP, and the
      // read then returns 0.
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      const ssize_t n = ::read(fds[i].fd, buf.data(), buf.size());
      if (n > 0) {
        sinks[i]->append(buf.data(), size_t(n));
      } else if (n == 0 || errno != EINTR) {
        // poll skips negative descriptors, so a finished pipe no longer wakes the loop while the
        // other is still open.
        fds[i].fd = -1;
        --open;
      }
    }
  }
}

}  // namespace

Result<ProcessOutput> SpawnedProcesses::run(const std::vector<std::string>& argv) {
  auto out = make_pipe();
  if (!out) return std::unexpected(out.error());
  auto err = make_pipe();
  if (!err) return std::unexpected(err.error());
  auto pid = spawn(argv, out->write.get(), err->write.get());
  if (!pid) return std::unexpected(pid.error());
  // The parent's write ends must be closed before draining; while they are open the pipes never
  // reach end of file and drain would not return.
  out->write.reset();
  err->write.reset();
  ProcessOutput result;
  drain(out->read.get(), err->read.get(), result.out, result.err);
  // Waiting comes after draining, since a child blocked on a full pipe could not exit.
  result.exit_status = wait_for(*pid);
  return result;
}

Status SpawnedProcesses::start_detached(const std::vector<std::string>& argv) {
  auto pid = spawn(argv, -1, -1);
  if (!pid) return std::unexpected(pid.error());
  // Without this wait the finished child would stay a zombie. The pid is captured by value because
  // the thread outlives this call.
  std::thread([p = *pid] { wait_for(p); }).detach();
  return {};
}

}  // namespace velmo::desktop
