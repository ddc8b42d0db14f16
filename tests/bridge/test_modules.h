// Modules for the bridge's tests.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "bridge/exception_barrier.h"
#include "bridge/module.h"

namespace zentario::testing {

// Answers its listed commands with {"module", "command"} and remembers every
// call it carried out.
class RecordingModule : public bridge::Module {
 public:
  RecordingModule(std::string name, std::vector<std::string> commands,
                  std::shared_ptr<std::vector<std::string>> seen)
      : name_(std::move(name)), commands_(std::move(commands)), seen_(std::move(seen)) {}
  std::string_view name() const override { return name_; }
  std::string_view page_script() const override { return script_; }
  bridge::Commands commands() override {
    bridge::Commands commands;
    for (const auto& command : commands_) {
      commands.emplace(command, [this](const bridge::Invocation& call) {
        seen_->push_back(name_ + "|" + call.command);
        call.answer.resolve(bridge::Json{{"module", name_}, {"command", call.command}});
      });
    }
    return commands;
  }
  void set_page_script(std::string script) { script_ = std::move(script); }

 private:
  std::string name_;
  std::vector<std::string> commands_;
  std::shared_ptr<std::vector<std::string>> seen_;
  std::string script_;
};

// "notification|notify" answered from a worker: "the answer", then a second
// answer (which the sink drops), then a message on the call's "onMessage"
// channel when it names one.
class WorkerModule : public bridge::Module {
 public:
  explicit WorkerModule(bridge::TaskRunner& workers) : workers_(workers) {}
  std::string_view name() const override { return "notification"; }
  bridge::Commands commands() override {
    return {{"notify", [this](const bridge::Invocation& call) {
               std::optional<bridge::Channel> channel;
               if (auto named = call.args.channel("onMessage")) channel = *named;
               bridge::spawn_answering(workers_, call, [answer = call.answer, channel] {
                 answer.resolve("the answer");
                 answer.reject("a second answer is dropped");
                 if (channel) channel->send("the message after it");
               });
             }}};
  }

 private:
  bridge::TaskRunner& workers_;
};

}  // namespace zentario::testing
