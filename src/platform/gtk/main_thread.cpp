#include "platform/gtk/main_thread.hpp"

#include <atomic>

namespace velmo::platform::gtk {

namespace {
std::atomic<std::thread::id> g_main_thread;
}

void note_main_thread() { g_main_thread = std::this_thread::get_id(); }

bool on_main_thread_now() { return g_main_thread.load() == std::this_thread::get_id(); }

}  // namespace velmo::platform::gtk
