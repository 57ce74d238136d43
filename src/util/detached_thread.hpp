#pragma once
// The library's background work (the scan, the watcher) runs on plain
// threads that nobody joins; tests hand in a starter that holds or refuses.
#include <functional>

#include "util/result.hpp"

namespace velmo::ownlib {

// Starts `body` on a new detached thread, or says why it could not.
using ThreadStarter = std::function<Status(std::function<void()> body)>;

// A new std::thread, detached; the system's error text when none can start.
Status start_detached(std::function<void()> body);

}  // namespace velmo::ownlib
