// How the window shell's modules carry out their commands: each module has
// one table from bare command name to handler, looked up in handle(). Most
// handlers give their answer as a value (answers_with); the few that answer
// later or with raw bytes take the call and answer through its sink.
#pragma once

#include <exception>
#include <functional>
#include <map>
#include <string>
#include <utility>

#include "bridge/module.h"

namespace zentario::shell {

template <typename Module>
using CommandHandler = std::function<void(Module&, const bridge::Invocation&)>;

template <typename Module>
using CommandTable = std::map<std::string, CommandHandler<Module>, std::less<>>;

// Runs work that answers through `answer`; a failure thrown from it (out of
// memory, a JSON type error, ...) becomes the call's error answer instead of
// ending the program. Used around every handler and every task a handler
// starts on a worker.
template <typename Work>
void answer_guarded(const bridge::AnswerSink& answer, Work&& work) {
  try {
    std::forward<Work>(work)();
  } catch (const std::exception& failure) {
    answer.reject(std::string("the command failed: ") + failure.what());
  } catch (...) {
    answer.reject("the command failed");
  }
}

// A handler that settles the call with what `work(module, call)` returns
// (an Expected<Json>).
template <typename Module, typename Work>
CommandHandler<Module> answers_with(Work work) {
  return [work](Module& module, const bridge::Invocation& call) {
    call.answer.settle(std::invoke(work, module, call));
  };
}

// Runs the command's handler; false when the table has no such command.
template <typename Module>
bool run_command(const CommandTable<Module>& table, Module& module,
                 const bridge::Invocation& call) {
  const auto found = table.find(call.command);
  if (found == table.end()) return false;
  answer_guarded(call.answer, [&] { found->second(module, call); });
  return true;
}

}  // namespace zentario::shell
