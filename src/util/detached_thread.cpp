/*
 * Runs work on a detached thread, turning the std::system_error of a failed start into a Status.
 */
#include "util/detached_thread.hpp"

#include <system_error>
#include <thread>

#include "util/os_error.hpp"

namespace velmo {

Status start_detached(std::function<void()> body) {
  try {
    std::thread(std::move(body)).detach();
    return {};
  } catch (const std::system_error& e) {
    return fail(os_error_text(e.code()));
  }
}

}  // namespace velmo
