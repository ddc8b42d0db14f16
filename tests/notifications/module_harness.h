// Calls the notification module the way the bridge does, and records what the
// module sends to the page through channels.
#pragma once

#include <chrono>
#include <condition_variable>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "bridge/answer.h"
#include "bridge/channel.h"
#include "bridge/module.h"
#include "host/web_view.h"

namespace zentario::notifications::testing {

// A web view that keeps the scripts it is asked to run.
class RecordingWebView final : public host::WebView {
 public:
  const std::string& label() const override { return label_; }
  const std::string& window_label() const override { return label_; }
  bool alive() const override { return true; }
  void run_script(std::string script) override {
    std::lock_guard lock(mutex_);
    scripts_.push_back(std::move(script));
    changed_.notify_all();
  }
  // Waits (bounded, against hangs) until at least `count` scripts arrived.
  std::vector<std::string> wait_for_scripts(std::size_t count) {
    std::unique_lock lock(mutex_);
    changed_.wait_for(lock, std::chrono::seconds(20), [&] { return scripts_.size() >= count; });
    return scripts_;
  }
  std::vector<std::string> scripts() {
    std::lock_guard lock(mutex_);
    return scripts_;
  }

 private:
  std::string label_ = "main";
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<std::string> scripts_;
};

struct CallResult {
  bool handled = false;
  bool answered = false;
  bridge::Answer answer;
};

class ModuleCaller {
 public:
  explicit ModuleCaller(bridge::Module& module)
      : module_(module),
        view_(std::make_shared<RecordingWebView>()),
        target_(bridge::make_channel_target(view_, std::make_shared<bridge::ChannelStore>())) {}

  // Calls `command` and waits (bounded) for its answer.
  CallResult call(const std::string& command, const bridge::Json& arguments) {
    auto promise = std::make_shared<std::promise<bridge::Answer>>();
    auto future = promise->get_future();
    bridge::Invocation invocation{command,
                                  bridge::Arguments(command, arguments, target_),
                                  view_,
                                  {},
                                  {},
                                  bridge::make_answer_sink([promise](bridge::Answer answer) {
                                    promise->set_value(std::move(answer));
                                  })};
    CallResult result;
    result.handled = module_.handle(invocation);
    if (!result.handled) return result;
    if (future.wait_for(std::chrono::seconds(20)) != std::future_status::ready) return result;
    result.answered = true;
    result.answer = future.get();
    return result;
  }

  RecordingWebView& view() { return *view_; }

 private:
  bridge::Module& module_;
  std::shared_ptr<RecordingWebView> view_;
  std::shared_ptr<bridge::Channel::Target> target_;
};

}  // namespace zentario::notifications::testing

namespace zentario::notifications::testing {

// The message a channel script hands to the page: "{ message: <json>, index: n }".
inline std::optional<bridge::Json> channel_message(const std::string& script) {
  const auto start = script.find("{ message: ");
  const auto end = script.rfind(", index: ");
  if (start == std::string::npos || end == std::string::npos || end < start) return std::nullopt;
  const auto begin = start + std::string_view("{ message: ").size();
  return bridge::Json::parse(script.substr(begin, end - begin), nullptr, false);
}

}  // namespace zentario::notifications::testing
