// Calls a module's commands the way the bridge does (its commands table,
// behind the bridge's exception barrier), from a page shown in a fake web
// view, and hands back the answer.
#pragma once

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

#include "bridge/answer.h"
#include "bridge/channel.h"
#include "bridge/module.h"
#include "bridge/module_registry.h"
#include "support/fake_web_view.h"

namespace zentario::testing {

class ModuleCaller {
 public:
  // The module's answer, waiting (bounded, against hangs) for one given
  // later from a worker; nullopt when the module has no such command or
  // never answered. handled: whether the module has the command. channels:
  // the sending document's channels, the caller's own without.
  std::optional<bridge::Answer> call(bridge::Module& module, const std::string& command,
                                     bridge::Json args = bridge::Json::object(),
                                     bool* handled = nullptr,
                                     std::shared_ptr<bridge::Channel::Target> channels = nullptr) {
    if (!channels) channels = channels_;
    return invoke(module, bridge::Arguments(command, std::move(args), std::move(channels)),
                  handled);
  }

  // The same with raw bytes as the argument.
  std::optional<bridge::Answer> call_raw(bridge::Module& module, const std::string& command,
                                         std::string bytes, bool* handled = nullptr) {
    return invoke(module, bridge::Arguments(command, std::move(bytes)), handled);
  }

  FakeWebView& view() { return *view_; }
  const std::shared_ptr<FakeWebView>& shared_view() const { return view_; }

 private:
  struct Slot {
    std::mutex mutex;
    std::condition_variable answered;
    std::optional<bridge::Answer> answer;
  };

  std::optional<bridge::Answer> invoke(bridge::Module& module, bridge::Arguments args,
                                       bool* handled) {
    auto slot = std::make_shared<Slot>();
    const std::string command = args.command();
    const bridge::Invocation call{
        command, std::move(args), view_, {}, {}, bridge::make_answer_sink([slot](bridge::Answer a) {
          std::lock_guard lock(slot->mutex);
          slot->answer = std::move(a);
          slot->answered.notify_all();
        })};
    const bool known = bridge::run_command(module.commands(), call);
    if (handled != nullptr) *handled = known;
    if (!known) return std::nullopt;
    std::unique_lock lock(slot->mutex);
    slot->answered.wait_for(lock, std::chrono::seconds(20),
                            [&] { return slot->answer.has_value(); });
    return slot->answer;
  }

  std::shared_ptr<FakeWebView> view_ = std::make_shared<FakeWebView>();
  std::shared_ptr<bridge::Channel::Target> channels_ =
      bridge::make_channel_target(view_, std::make_shared<bridge::ChannelStore>());
};

// The answer's value, or a text that no expected value equals.
inline bridge::Json value_of(const std::optional<bridge::Answer>& answer) {
  if (!answer || !answer->ok()) return "<no value>";
  return answer->value;
}

// The answer's error text, or a text that no expected error equals.
inline std::string error_of(const std::optional<bridge::Answer>& answer) {
  if (!answer || answer->ok()) return "<no error>";
  return answer->value.is_string() ? answer->value.get<std::string>() : answer->value.dump();
}

// The message a channel script hands to the page: "{ message: <json>, index: n }".
inline std::optional<bridge::Json> channel_message(const std::string& script) {
  const auto start = script.find("{ message: ");
  const auto end = script.rfind(", index: ");
  if (start == std::string::npos || end == std::string::npos || end < start) return std::nullopt;
  const auto begin = start + std::string_view("{ message: ").size();
  return bridge::Json::parse(script.substr(begin, end - begin), nullptr, false);
}

}  // namespace zentario::testing
