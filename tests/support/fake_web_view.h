// A stand-in for the engine host's web view that keeps the scripts it is asked
// to run. Thread-safe, as the real ones are. Given a dispatcher, it posts each
// script there first, as the engine hosts do (the script runs on the
// user-interface thread's turn).
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "host/web_view.h"

namespace zentario::testing {

class FakeWebView : public host::WebView {
 public:
  explicit FakeWebView(std::string window_label = "main", std::string label = "main",
                       host::UiDispatcher* posts_through = nullptr)
      : window_label_(std::move(window_label)),
        label_(std::move(label)),
        posts_through_(posts_through) {}

  const std::string& label() const override { return label_; }
  const std::string& window_label() const override { return window_label_; }
  bool alive() const override { return alive_; }
  void run_script(std::string script) override {
    if (posts_through_ == nullptr) return record(std::move(script));
    posts_through_->post(
        [this, script = std::move(script)]() mutable { record(std::move(script)); });
  }

  void kill() { alive_ = false; }
  std::vector<std::string> scripts() const {
    std::lock_guard lock(mutex_);
    return scripts_;
  }
  // Waits until at least `count` scripts arrived; the limit only guards
  // against a hang. Returns what arrived.
  std::vector<std::string> wait_for_scripts(std::size_t count) const {
    std::unique_lock lock(mutex_);
    changed_.wait_for(lock, std::chrono::seconds(20), [&] { return scripts_.size() >= count; });
    return scripts_;
  }

 private:
  void record(std::string script) {
    std::lock_guard lock(mutex_);
    scripts_.push_back(std::move(script));
    changed_.notify_all();
  }

  std::string window_label_;
  std::string label_;
  host::UiDispatcher* posts_through_;
  std::atomic<bool> alive_{true};
  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  std::vector<std::string> scripts_;
};

}  // namespace zentario::testing
