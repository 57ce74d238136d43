#pragma once
// GTK and WebKit may only be touched on the main thread. Work asked for on
// another thread (a command task) is queued to the main loop and waited for.
#include <glib.h>

#include <future>
#include <thread>
#include <type_traits>

namespace velmo::platform::gtk {

// Notes the calling thread as the main thread; called once at start.
void note_main_thread();
bool on_main_thread_now();

// Queues `run(data)` to the main loop from any thread. Always queued, never
// run here: `g_main_context_invoke` would run it on the calling thread
// whenever the main loop is not running, and take the loop's context
// meanwhile.
void queue_to_main(GSourceFunc run, gpointer data);

template <class F>
auto on_main_thread(F&& work) -> std::invoke_result_t<F&> {
  using R = std::invoke_result_t<F&>;
  if (on_main_thread_now()) return work();
  std::packaged_task<R()> task(std::forward<F>(work));
  auto done = task.get_future();
  queue_to_main(
      [](gpointer data) -> gboolean {
        (*static_cast<std::packaged_task<R()>*>(data))();
        return G_SOURCE_REMOVE;
      },
      &task);
  return done.get();
}

}  // namespace velmo::platform::gtk
