/*
 * Turns a failure in a call's handling into its error answer, inline or in a worker.
 */
#include "bridge/exception_barrier.h"

#include <utility>

#include "base/log.h"

namespace zentario::bridge {

void reject_with_current_failure(const AnswerSink& answer, std::string_view command) noexcept {
  const std::string text = current_failure_text();
  // Building texts, logging or rejecting can throw too; the catch keeps this noexcept.
  try {
    log_line(std::string(command) + " failed: " + (text.empty() ? "unknown failure" : text));
    answer.reject(text.empty() ? std::string("the command failed") : "the command failed: " + text);
  } catch (...) {
    log_line("a call failed and its error answer could not be made");
  }
}

void spawn_answering(TaskRunner& runner, const Invocation& call, std::function<void()> work) {
  // The sink and command are copied into the task, which outlives call.
  runner.spawn([answer = call.answer, command = call.command, work = std::move(work)]() mutable {
    answer_failures(answer, command, work);
  });
}

}  // namespace zentario::bridge
