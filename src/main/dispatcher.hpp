#pragma once
// Routes each call of a page to its command: exact name match, arguments taken
// strictly before the body runs, immediate bodies on the caller's (main)
// thread, tasks on the task pool (ordered ones one after another there),
// blocking work on the blocking pool.
#include <boost/asio/strand.hpp>
#include <boost/asio/thread_pool.hpp>
#include <atomic>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <span>
#include <string>

#include "command/command.hpp"

namespace velmo::main {

struct Call {
  std::string name;
  std::string args_text;     // the JSON text of the arguments object
  bool bytes_body = false;   // the page sent raw bytes instead of JSON
  std::string window;        // label of the calling window
};

// Completes the page's promise; called exactly once per handled call, from
// whichever thread the body ended on.
using Responder = std::function<void(command::CommandResult)>;

class Dispatcher {
 public:
  // A blocking call is only taken while one of the blocking threads is free:
  // past that it is refused at once, so calls never queue behind peers that
  // hang (each still ends at its own deadline).
  Dispatcher(command::AppServices& app, std::span<const command::CommandSpec> table, unsigned task_threads = 4,
             unsigned blocking_threads = 16);
  ~Dispatcher();

  // false when the name is none of the commands (the caller then rejects with
  // "Command {} not found"); otherwise the responder will be called once.
  bool dispatch(Call call, Responder respond);

  const command::CommandSpec* find(std::string_view name) const;

  // The page of `window` is gone (loaded again, or its web process ended):
  // forget_page runs among the ordered commands, after every one that page
  // sent and before any of the next page's.
  void page_gone(std::string window);

 private:
  void run(const command::CommandSpec& spec, const Call& call, const Responder& respond);

  command::AppServices& app_;
  std::span<const command::CommandSpec> table_;
  boost::asio::thread_pool tasks_;
  boost::asio::strand<boost::asio::thread_pool::executor_type> ordered_;  // on tasks_
  boost::asio::thread_pool blocking_;
  const unsigned blocking_threads_;
  std::atomic<unsigned> blocking_calls_ = 0;  // taken and not yet answered
};

// The refusal of a blocking call while every blocking thread waits on a peer.
inline constexpr std::string_view kNetworkBusy =
    "Too many network requests are still waiting for an answer: try again when they end";

}  // namespace velmo::main
