// A toast poster around a blocking show function (the Windows toast
// notifier): a thread of its own shows the toasts one after another in the
// order they were posted, so no caller waits on the system. A watched toast,
// whose show function returns only with the user's answer, is shown from a
// thread of its own, started when it is posted (so a thread that cannot start
// fails the post) and let go when the toasts before it have been shown;
// toasts posted after it may overtake it.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "notifications/toast_request.h"

namespace zentario::notifications {

class SerialToastPoster final : public ToastPoster {
 public:
  // Shows one toast; for a watched one, blocks until its first outcome. Called
  // from the poster's threads, and may outlive the poster on a watched one's.
  using Show = std::function<ToastOutcome(const ToastRequest&)>;
  // Runs work on a new detached thread; throws std::system_error when the
  // system cannot start one.
  using StartThread = std::function<void(std::function<void()> work)>;

  explicit SerialToastPoster(Show show, StartThread start_thread = start_detached_thread);
  // Toasts not yet shown report Failed.
  ~SerialToastPoster() override;
  SerialToastPoster(const SerialToastPoster&) = delete;
  SerialToastPoster& operator=(const SerialToastPoster&) = delete;

  // Fails with the system's text when a watched toast's thread cannot start.
  Expected<void> post(ToastRequest request, ToastOutcomeHandler done) override;

  static void start_detached_thread(std::function<void()> work);

 private:
  // A watched toast's go-ahead: true when its turn has come, false when the
  // poster stopped first.
  struct Turn;
  struct Item {
    ToastRequest request;  // unwatched
    ToastOutcomeHandler done;
    std::shared_ptr<Turn> turn;  // watched: its thread waits for this
  };

  void run();

  Show show_;
  StartThread start_thread_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<Item> queue_;
  bool stopping_ = false;
  std::thread thread_;
};

}  // namespace zentario::notifications
