// What a call answers, and the sinks that carry the answer to the page.
#pragma once

#include <functional>
#include <string>

#include <nlohmann/json.hpp>

#include "bridge/module.h"

namespace zentario::bridge {

struct Answer {
  enum class Kind { Value, Raw, Error };
  Kind kind = Kind::Value;
  Json value;         // Value and Error
  std::string bytes;  // Raw

  bool ok() const { return kind != Kind::Error; }
};

// A sink whose first answer goes to deliver (on the answering thread); later
// answers are ignored.
AnswerSink make_answer_sink(std::function<void(Answer)> deliver);

// JSON text for the page: invalid UTF-8 in strings is replaced, never thrown on.
std::string to_json_text(const Json& value);

}  // namespace zentario::bridge
