/*
 * Gives every AnswerSink its once-only delivery. The sink made by make_answer_sink holds one
 * shared State, and the first of resolve, resolve_raw or reject wins. Every later answer is
 * dropped.
 */
#include "bridge/answer.h"

#include <atomic>
#include <utility>

namespace zentario::bridge {

struct AnswerSink::State {
  std::atomic<bool> answered{false};
  std::function<void(Answer)> deliver;

  void give(Answer answer) {
    // exchange sets the flag and reads its old value as one atomic step, so answers racing from
    // several threads still deliver only once.
    if (answered.exchange(true)) return;
    if (deliver) deliver(std::move(answer));
  }
};

void AnswerSink::resolve(Json value) const {
  state_->give(Answer{Answer::Kind::Value, std::move(value), {}});
}

void AnswerSink::resolve_raw(std::string bytes) const {
  state_->give(Answer{Answer::Kind::Raw, nullptr, std::move(bytes)});
}

void AnswerSink::reject(Json error) const {
  state_->give(Answer{Answer::Kind::Error, std::move(error), {}});
}

AnswerSink make_answer_sink(std::function<void(Answer)> deliver) {
  auto state = std::make_shared<AnswerSink::State>();
  state->deliver = std::move(deliver);
  return AnswerSink(std::move(state));
}

std::string to_json_text(const Json& value) {
  // Compact output (indent -1), with non-ASCII characters left as they are (ensure_ascii false).
  return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

}  // namespace zentario::bridge
