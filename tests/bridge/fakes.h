// Stand-ins for the engine host in the bridge's tests.
#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "bridge/module.h"
#include "host/web_view.h"

namespace zentario::bridge::testing {

// Records each script given to it instead of running it; the mutex lets worker threads add scripts
// while the test reads them.
class FakeWebView : public host::WebView {
 public:
  explicit FakeWebView(std::string window_label = "main", std::string label = "main")
      : window_label_(std::move(window_label)), label_(std::move(label)) {}
  const std::string& label() const override { return label_; }
  const std::string& window_label() const override { return window_label_; }
  void run_script(std::string script) override {
    std::lock_guard lock(mutex_);
    scripts_.push_back(std::move(script));
  }
  bool alive() const override { return alive_; }

  // Makes alive report false so senders that check it stop; run_script itself would still record.
  void kill() { alive_ = false; }
  // Returns a copy taken under the lock, so callers can look through it while other threads keep
  // appending.
  std::vector<std::string> scripts() const {
    std::lock_guard lock(mutex_);
    return scripts_;
  }

 private:
  std::string window_label_;
  std::string label_;
  bool alive_ = true;
  mutable std::mutex mutex_;
  std::vector<std::string> scripts_;
};

// Keeps posted work until the test runs it, like an event loop that has not
// turned yet.
class FakeDispatcher : public host::UiDispatcher {
 public:
  // Work is only queued here; nothing runs until run_all.
  void post(std::function<void()> work) override {
    std::lock_guard lock(mutex_);
    queue_.push_back(std::move(work));
  }
  // Each item is taken under the lock but run outside it, so work may post more work, which the
  // same loop then runs; returns the total run.
  std::size_t run_all() {
    std::size_t ran = 0;
    for (;;) {
      std::function<void()> work;
      {
        std::lock_guard lock(mutex_);
        if (queue_.empty()) return ran;
        work = std::move(queue_.front());
        queue_.pop_front();
      }
      work();
      ++ran;
    }
  }

 private:
  std::mutex mutex_;
  std::deque<std::function<void()>> queue_;
};

// A module that answers its listed commands with {"module", "command"} and
// remembers every call it saw.
class RecordingModule : public Module {
 public:
  RecordingModule(std::string name, std::vector<std::string> commands,
                  std::shared_ptr<std::vector<std::string>> seen)
      : name_(std::move(name)), commands_(std::move(commands)), seen_(std::move(seen)) {}
  std::string_view name() const override { return name_; }
  std::string_view page_script() const override { return script_; }
  // Returns false for a command it does not list, leaving the answer untouched, but the call is
  // recorded before the check either way.
  bool handle(Invocation& call) override {
    seen_->push_back(name_ + "|" + call.command);
    for (const auto& command : commands_) {
      if (command == call.command) {
        call.answer.resolve(Json{{"module", name_}, {"command", call.command}});
        return true;
      }
    }
    return false;
  }
  // Empty unless set, and page_script then returns an empty view.
  void set_page_script(std::string script) { script_ = std::move(script); }

 private:
  std::string name_;
  std::vector<std::string> commands_;
  std::shared_ptr<std::vector<std::string>> seen_;
  std::string script_;
};

}  // namespace zentario::bridge::testing
