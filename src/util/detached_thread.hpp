#pragma once
// Background work (the library scan and watcher, the lyrics scan) runs on
// plain threads that nobody joins: what they use is made once and never
// destroyed. Tests hand in a starter that holds or refuses.
#include <functional>

#include "util/result.hpp"

namespace velmo {

// Starts `body` on a new detached thread, or says why it could not.
using ThreadStarter = std::function<Status(std::function<void()> body)>;

// A new std::thread, detached; the system's error text when none can start.
Status start_detached(std::function<void()> body);

}  // namespace velmo
