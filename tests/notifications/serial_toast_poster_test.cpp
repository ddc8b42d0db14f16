// The poster around a blocking show function (the Windows toast notifier).
#include "notifications/serial_toast_poster.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <future>
#include <mutex>
#include <string>
#include <vector>

namespace zentario::notifications {
namespace {

ToastRequest titled(std::string title, bool watched = false) {
  ToastRequest request;
  request.title = std::move(title);
  request.watched = watched;
  return request;
}

// Records what it shows; holds the first toast until released.
struct HeldShow {
  std::mutex mutex;
  std::condition_variable changed;
  std::vector<std::string> shown;
  std::vector<std::string> done;
  bool released = false;

  ToastOutcome show(const ToastRequest& request) {
    std::unique_lock lock(mutex);
    changed.wait(lock, [this] { return released; });
    shown.push_back(request.title);
    if (request.watched) return {ToastOutcome::Kind::Activated, "button:" + request.title, {}};
    return {ToastOutcome::Kind::Shown, {}, {}};
  }
  void release() {
    std::lock_guard lock(mutex);
    released = true;
    changed.notify_all();
  }
  ToastOutcomeHandler record() {
    return [this](ToastOutcome outcome) {
      std::lock_guard lock(mutex);
      done.push_back(outcome.kind == ToastOutcome::Kind::Shown ? "shown" : outcome.argument);
      changed.notify_all();
    };
  }
  std::vector<std::string> wait_done(std::size_t count) {
    std::unique_lock lock(mutex);
    changed.wait_for(lock, std::chrono::seconds(20), [&] { return done.size() >= count; });
    return done;
  }
};

TEST(SerialToastPoster, PostsReturnAtOnceAndToastsShowInTheirOrder) {
  auto held = std::make_shared<HeldShow>();
  SerialToastPoster poster([held](const ToastRequest& request) { return held->show(request); });
  // The show function is held, so these return only because post never waits on it.
  std::vector<std::string> titles;
  for (int i = 0; i < 50; ++i) {
    titles.push_back("t" + std::to_string(i));
    poster.post(titled(titles.back()), held->record());
  }
  held->release();
  EXPECT_EQ(held->wait_done(50), std::vector<std::string>(50, "shown"));
  std::lock_guard lock(held->mutex);
  EXPECT_EQ(held->shown, titles);
}

TEST(SerialToastPoster, AWatchedToastReportsItsOutcome) {
  auto held = std::make_shared<HeldShow>();
  held->release();
  SerialToastPoster poster([held](const ToastRequest& request) { return held->show(request); });
  poster.post(titled("w", true), held->record());
  EXPECT_EQ(held->wait_done(1), std::vector<std::string>{"button:w"});
}

}  // namespace
}  // namespace zentario::notifications
