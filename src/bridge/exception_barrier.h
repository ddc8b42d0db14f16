// Where page input enters the host. Whatever handling a call throws
// (std::bad_alloc included), on the user-interface thread or in a worker
// task, becomes that call's error answer "the command failed: <text>", so
// nothing a page sends ends the process. Internal errors after which the
// program cannot go on end it through fail_fast (base/fatal.h), never through
// here.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "base/failure.h"
#include "bridge/module.h"

namespace zentario::bridge {

// Inside a catch block: rejects answer with "the command failed: <text>" (or
// "the command failed" when there is no text) and writes "<command> failed:
// <text>" to standard error. Never throws.
void reject_with_current_failure(const AnswerSink& answer, std::string_view command) noexcept;

// Runs work; a failure inside rejects answer (see above). Never throws.
template <typename Work>
void answer_failures(const AnswerSink& answer, std::string_view command, Work&& work) noexcept {
  try {
    std::forward<Work>(work)();
  } catch (...) {
    reject_with_current_failure(answer, command);
  }
}

// Runs a call's work on runner; a failure inside rejects the call instead of
// being lost in the worker. The only way a module hands work to a worker.
void spawn_answering(TaskRunner& runner, const Invocation& call, std::function<void()> work);

}  // namespace zentario::bridge
