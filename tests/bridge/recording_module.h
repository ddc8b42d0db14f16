// A module for the bridge's tests that answers its listed commands with
// {"module", "command"} and remembers every call it carried out.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "bridge/module.h"

namespace zentario::testing {

class RecordingModule : public bridge::Module {
 public:
  RecordingModule(std::string name, std::vector<std::string> commands,
                  std::shared_ptr<std::vector<std::string>> seen)
      : name_(std::move(name)), commands_(std::move(commands)), seen_(std::move(seen)) {}
  std::string_view name() const override { return name_; }
  std::string_view page_script() const override { return script_; }
  // Builds a fresh map on each call, one handler per listed name. Each handler captures this, so
  // the module must outlive every map it returns. Before resolving, it appends "name|command" to
  // seen_.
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
  // Shared with the test, which keeps its own pointer and can read the calls after the module has
  // been moved into a bridge.
  std::shared_ptr<std::vector<std::string>> seen_;
  std::string script_;
};

}  // namespace zentario::testing
