#include "main/dispatcher.hpp"

#include <boost/asio/post.hpp>

#include <cassert>

#include "main/command_table.hpp"

namespace velmo::main {

using command::AppServices;
using command::CommandContext;
using command::CommandResult;
using command::CommandSpec;
using command::Kind;
using command::take_arguments;

Dispatcher::Dispatcher(AppServices& app, std::span<const CommandSpec> table, unsigned task_threads,
                       unsigned blocking_threads)
    : app_(app),
      table_(table),
      tasks_(task_threads),
      ordered_(boost::asio::make_strand(tasks_.get_executor())),
      blocking_(blocking_threads),
      blocking_threads_(blocking_threads) {}

Dispatcher::~Dispatcher() {
  tasks_.join();
  blocking_.join();
}

const CommandSpec* Dispatcher::find(std::string_view name) const {
  for (const CommandSpec& spec : table_)
    if (spec.name == name) return &spec;
  return nullptr;
}

void Dispatcher::run(const CommandSpec& spec, const Call& call, const Responder& respond) {
  const auto args_text = call.bytes_body ? std::nullopt : std::optional<std::string_view>(call.args_text);
  CommandResult result;
  // Argument reading and bodies return failures as values; this only keeps a
  // stray library exception from ending the program or leaving the page's
  // promise unsettled.
  try {
    auto taken = take_arguments(spec.name, spec.params, args_text, app_);
    if (!taken) return respond(std::unexpected(taken.error()));
    CommandContext ctx{spec.name, call.window, *taken, app_};
    result = spec.handler(ctx);
  } catch (const std::exception& e) {
    result = fail(e.what());
  }
  respond(std::move(result));
}

void Dispatcher::page_gone(std::string window) {
  boost::asio::post(ordered_, [this, window = std::move(window)] { forget_page(app_, window); });
}

bool Dispatcher::dispatch(Call call, Responder respond) {
  const CommandSpec* spec = find(call.name);
  if (!spec) return false;
  switch (spec->kind) {
    case Kind::Immediate: run(*spec, call, respond); return true;
    case Kind::Task:
      boost::asio::post(tasks_, [this, spec, call = std::move(call), respond = std::move(respond)] {
        run(*spec, call, respond);
      });
      return true;
    case Kind::OrderedTask:
      boost::asio::post(ordered_, [this, spec, call = std::move(call), respond = std::move(respond)] {
        run(*spec, call, respond);
      });
      return true;
    case Kind::BlockingTask:
      if (blocking_calls_.fetch_add(1) >= blocking_threads_) {
        --blocking_calls_;
        respond(fail(std::string(kNetworkBusy)));
        return true;
      }
      // The thread counts as free before the answer goes, so a page that
      // calls again on an answer is never refused by its own last call.
      boost::asio::post(blocking_, [this, spec, call = std::move(call), respond = std::move(respond)] {
        run(*spec, call, [&](CommandResult result) {
          --blocking_calls_;
          respond(std::move(result));
        });
      });
      return true;
  }
  // A row whose kind has no case here would never be answered.
  assert(!"a command row of a kind the dispatcher does not know");
  return false;
}

}  // namespace velmo::main
