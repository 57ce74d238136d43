/*
 * Keeps one thread id and posts work to the default main context; on_main_thread checks that id to
 * choose between a direct call and the queue.
 */
#include "platform/gtk/main_thread.hpp"

#include <atomic>

namespace velmo::platform::gtk {

namespace {
std::atomic<std::thread::id> g_main_thread;
}

void note_main_thread() { g_main_thread = std::this_thread::get_id(); }

bool on_main_thread_now() { return g_main_thread.load() == std::this_thread::get_id(); }

void queue_to_main(GSourceFunc run, gpointer data) {
  g_autoptr(GSource) source = g_idle_source_new();
  // Idle sources start at a lower priority, behind redraws, which would keep a waiting caller
  // longer.
  g_source_set_priority(source, G_PRIORITY_DEFAULT);
  g_source_set_callback(source, run, data, nullptr);
  g_source_attach(source, g_main_context_default());
}

}  // namespace velmo::platform::gtk
