// A toast poster around a blocking show function (the Windows toast
// notifier): a thread of its own shows the toasts one after another in the
// order they were posted, so no caller waits on the system. A watched toast,
// whose show function returns only with the user's answer, is shown from a
// thread of its own, so it may overtake toasts posted just before it.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <utility>

#include "notifications/toast_request.h"

namespace zentario::notifications {

class SerialToastPoster final : public ToastPoster {
 public:
  // Shows one toast; for a watched one, blocks until its first outcome. Called
  // from the poster's threads, and may outlive the poster on a watched one's.
  using Show = std::function<ToastOutcome(const ToastRequest&)>;

  explicit SerialToastPoster(Show show);
  // Toasts not yet shown report Failed.
  ~SerialToastPoster() override;
  SerialToastPoster(const SerialToastPoster&) = delete;
  SerialToastPoster& operator=(const SerialToastPoster&) = delete;

  void post(ToastRequest request, ToastOutcomeHandler done) override;

 private:
  void run();
  void show(ToastRequest request, ToastOutcomeHandler done);

  Show show_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::pair<ToastRequest, ToastOutcomeHandler>> queue_;
  bool stopping_ = false;
  std::thread thread_;
};

}  // namespace zentario::notifications
