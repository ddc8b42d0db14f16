// Stand-ins for the worker pool and the user-interface dispatcher: a runner
// that runs work at once on the calling thread, and a dispatcher that keeps
// posted work until the test runs it, like an event loop that has not turned
// yet.
#pragma once

#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <utility>

#include "bridge/module.h"
#include "host/web_view.h"

namespace zentario::testing {

// A module's background work runs before spawn returns, so its answer is
// there when the call returns.
class InlineRunner : public bridge::TaskRunner {
 public:
  void spawn(std::function<void()> work) override { work(); }
};

class QueuedDispatcher : public host::UiDispatcher {
 public:
  void post(std::function<void()> work) override {
    std::lock_guard lock(mutex_);
    queue_.push_back(std::move(work));
  }
  // Runs what was posted, and what that posts, until nothing is left; how
  // many ran.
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

}  // namespace zentario::testing
