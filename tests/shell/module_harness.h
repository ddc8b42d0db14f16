// Calls a module the way the bridge does, with a recording web view, and
// hands back the answer.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "bridge/answer.h"
#include "bridge/channel.h"
#include "bridge/module.h"

namespace zentario::shell::testing {

// A web view that keeps every script run on it, in order, so tests can count answers and pushes.
// Its label and its window label are both "main", and it always reports itself alive.
class RecordingWebView : public host::WebView {
 public:
  const std::string& label() const override { return label_; }
  const std::string& window_label() const override { return label_; }
  void run_script(std::string script) override { scripts.push_back(std::move(script)); }
  bool alive() const override { return true; }

  std::vector<std::string> scripts;

 private:
  std::string label_ = "main";
};

// Runs a module's background work at once, so its answer is there when
// Harness::call returns.
class InlineRunner : public bridge::TaskRunner {
 public:
  // The work runs on the calling thread and has finished before spawn returns.
  void spawn(std::function<void()> work) override { work(); }
};

// Holds one recording view and a channel target built on it, so channel pushes from a module land
// in the same scripts list as everything else.
struct Harness {
  std::shared_ptr<RecordingWebView> view = std::make_shared<RecordingWebView>();
  std::shared_ptr<bridge::Channel::Target> channels =
      bridge::make_channel_target(view, std::make_shared<bridge::ChannelStore>());

  // The module's answer; nullopt when it answered nothing (yet).
  std::optional<bridge::Answer> call(bridge::Module& module, const std::string& command,
                                     bridge::Json args = bridge::Json::object(),
                                     bool* handled = nullptr) {
    // The sink's callback writes into a shared slot, and whatever the slot holds when handle
    // returns is copied out. Work that answers later leaves nullopt here.
    auto answer = std::make_shared<std::optional<bridge::Answer>>();
    bridge::Invocation invocation{
        command, bridge::Arguments(command, std::move(args), channels),
        view,    {},
        {},      bridge::make_answer_sink([answer](bridge::Answer a) { *answer = std::move(a); })};
    // handle reports whether the module knows the command, and the out-pointer lets a test check
    // that an unknown name is left unhandled.
    const bool known = module.handle(invocation);
    if (handled != nullptr) *handled = known;
    return *answer;
  }

  // Same as call, but the arguments go in as raw bytes, with no channel target.
  std::optional<bridge::Answer> call_raw(bridge::Module& module, const std::string& command,
                                         std::string bytes) {
    auto answer = std::make_shared<std::optional<bridge::Answer>>();
    bridge::Invocation invocation{
        command, bridge::Arguments(command, std::move(bytes)),
        view,    {},
        {},      bridge::make_answer_sink([answer](bridge::Answer a) { *answer = std::move(a); })};
    module.handle(invocation);
    return *answer;
  }
};

inline bridge::Json value_of(const std::optional<bridge::Answer>& answer) {
  // Answers a placeholder text instead of throwing, so a failed or missing answer shows up in the
  // expectation's message.
  if (!answer || !answer->ok()) return "<no value>";
  return answer->value;
}

inline std::string error_of(const std::optional<bridge::Answer>& answer) {
  if (!answer || answer->ok()) return "<no error>";
  return answer->value.is_string() ? answer->value.get<std::string>() : answer->value.dump();
}

}  // namespace zentario::shell::testing
