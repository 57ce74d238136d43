/*
 * Learns the GL renderer's name by forking a child that makes an EGL context and writes the name
 * into a pipe, while the parent polls the other end against a deadline. End of file on the pipe,
 * not the arrival of bytes, tells the parent that the child is done. The parent then reaps the
 * child and takes the name only if it exited with status 0.
 */
#include "platform/gtk/gl_renderer.hpp"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <string_view>

namespace velmo::platform::gtk {

namespace {

constexpr unsigned kGlRenderer = 0x1F01;
// A probe that takes longer than this has a driver no one should draw with.
constexpr auto kProbeTimeout = std::chrono::seconds(3);
constexpr std::size_t kMaxRendererBytes = 512;

bool has_render_node() {
  std::error_code ec;
  // A missing /dev/dri sets ec and leaves nothing to walk, so the answer is false.
  for (const auto& entry : std::filesystem::directory_iterator("/dev/dri", ec)) {
    if (!entry.path().filename().string().starts_with("renderD")) continue;
    // Opening the node shows that this user may use it; one that refuses is passed over for the
    // next.
    const int fd = ::open(entry.path().c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0) continue;
    ::close(fd);
    return true;
  }
  return false;
}

// In the child: a surfaceless EGL context on the default device, no window
// and no display connection; writes the renderer's name to `out`.
[[noreturn]] void probe_and_exit(int out) {
  using GetString = const unsigned char* (*)(unsigned);
  auto get_display =
      reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
  EGLDisplay display =
      get_display ? get_display(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr) : EGL_NO_DISPLAY;
  // _exit, here and below, keeps the forked copy from running the parent's exit handlers or
  // flushing its buffered output a second time.
  if (display == EGL_NO_DISPLAY || !eglInitialize(display, nullptr, nullptr) || !eglBindAPI(EGL_OPENGL_ES_API))
    ::_exit(1);
  const std::array<EGLint, 3> attributes{EGL_CONTEXT_MAJOR_VERSION, 2, EGL_NONE};
  EGLContext context = eglCreateContext(display, EGL_NO_CONFIG_KHR, EGL_NO_CONTEXT, attributes.data());
  if (context == EGL_NO_CONTEXT || !eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, context)) ::_exit(1);
  auto get_string = reinterpret_cast<GetString>(eglGetProcAddress("glGetString"));
  const auto* name = get_string ? reinterpret_cast<const char*>(get_string(kGlRenderer)) : nullptr;
  if (!name) ::_exit(1);
  const std::string_view text(name);
  (void)!::write(out, text.data(), std::min(text.size(), kMaxRendererBytes));
  ::_exit(0);
}

}  // namespace

std::expected<std::string, std::string> read_gl_renderer() {
  if (!has_render_node()) return std::unexpected("no graphics device");
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) return std::unexpected("the renderer probe could not start");
  const pid_t child = ::fork();
  if (child < 0) {
    ::close(fds[0]);
    ::close(fds[1]);
    return std::unexpected("the renderer probe could not start");
  }
  if (child == 0) {
    ::close(fds[0]);
    probe_and_exit(fds[1]);
  }
  ::close(fds[1]);
  std::string renderer;
  const auto deadline = std::chrono::steady_clock::now() + kProbeTimeout;
  bool ended = false;
  while (!ended) {
    // Recomputed each round, so an interrupted poll or a partial read never extends the limit:
    // after 1200 ms, the next poll waits at most 1800.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    pollfd wait{fds[0], POLLIN, 0};
    if (left.count() <= 0) break;
    const int ready = ::poll(&wait, 1, static_cast<int>(left.count()));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) break;
    std::array<char, 256> buffer{};
    const auto n = ::read(fds[0], buffer.data(), buffer.size());
    // A 300-byte name arrives as 256 and then 44 bytes; the read of 0 that follows ends the loop.
    if (n <= 0) ended = true;
    else if (renderer.size() < kMaxRendererBytes) renderer.append(buffer.data(), static_cast<std::size_t>(n));
  }
  ::close(fds[0]);
  // Without the kill, waitpid below would block for as long as the driver hangs.
  if (!ended) ::kill(child, SIGKILL);
  int status = 0;
  ::waitpid(child, &status, 0);
  if (!ended) return std::unexpected("the graphics driver did not answer in time");
  // A crashed child closes the pipe too, so its exit status decides whether the name counts.
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || renderer.empty())
    return std::unexpected("the graphics driver gave no renderer");
  return renderer;
}

}  // namespace velmo::platform::gtk
