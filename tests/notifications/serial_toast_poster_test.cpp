// The poster around a blocking show function (the Windows toast notifier).
#include "notifications/serial_toast_poster.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <future>
#include <mutex>
#include <string>
#include <system_error>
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

// A watched toast waits on a thread of its own; when the system cannot start
// one, the post fails with the system's text and nothing is shown or
// reported. Toasts without a watch go on as before.
TEST(SerialToastPoster, AWatchedToastWhoseThreadCannotStartFailsThePost) {
  const std::error_code no_thread = std::make_error_code(std::errc::resource_unavailable_try_again);
  auto held = std::make_shared<HeldShow>();
  held->release();
  SerialToastPoster poster(
      [held](const ToastRequest& request) { return held->show(request); },
      [no_thread](std::function<void()>) { throw std::system_error(no_thread); });
  const auto watched = poster.post(titled("w", true), held->record());
  ASSERT_FALSE(watched.ok());
  EXPECT_EQ(watched.error(), no_thread.message());
  EXPECT_TRUE(poster.post(titled("u"), held->record()).ok());
  EXPECT_EQ(held->wait_done(1), std::vector<std::string>{"shown"});
  std::lock_guard lock(held->mutex);
  EXPECT_EQ(held->shown, std::vector<std::string>{"u"});
}

// A watched toast, though its thread starts when it is posted, is shown after
// the toasts posted before it.
TEST(SerialToastPoster, AWatchedToastWaitsForItsTurn) {
  auto held = std::make_shared<HeldShow>();
  SerialToastPoster poster([held](const ToastRequest& request) { return held->show(request); });
  ASSERT_TRUE(poster.post(titled("first"), held->record()).ok());
  ASSERT_TRUE(poster.post(titled("w", true), held->record()).ok());
  held->release();
  EXPECT_EQ(held->wait_done(2), (std::vector<std::string>{"shown", "button:w"}));
  std::lock_guard lock(held->mutex);
  EXPECT_EQ(held->shown, (std::vector<std::string>{"first", "w"}));
}

}  // namespace
}  // namespace zentario::notifications
