/*
 * Implements the queue from the header. post appends an Item under mutex_, and run pops the items
 * in order on thread_. run either shows an unwatched toast itself or releases a watched toast's
 * waiting thread through its Turn. Only the destructor sets stopping_; after that, run exits and
 * each item still queued or posted late ends with kStopped.
 */
#include "notifications/serial_toast_poster.h"

#include <optional>
#include <system_error>
#include <utility>

#include "notifications/platform.h"

namespace zentario::notifications {
namespace {

constexpr char kStopped[] = "the notification service stopped";

ToastOutcome failed(std::string error) {
  return ToastOutcome{ToastOutcome::Kind::Failed, {}, std::move(error)};
}

}  // namespace

// One-shot gate shared by the queue thread and a watched toast's thread; go stays empty until
// decide, and the wait predicate rides out spurious wakeups.
struct SerialToastPoster::Turn {
  std::mutex mutex;
  std::condition_variable decided;
  std::optional<bool> go;

  void decide(bool value) {
    std::lock_guard lock(mutex);
    go = value;
    decided.notify_all();
  }
  bool wait() {
    std::unique_lock lock(mutex);
    decided.wait(lock, [this] { return go.has_value(); });
    return *go;
  }
};

void SerialToastPoster::start_detached_thread(std::function<void()> work) {
  std::thread(std::move(work)).detach();
}

SerialToastPoster::SerialToastPoster(Show show, StartThread start_thread)
    : show_(std::move(show)), start_thread_(std::move(start_thread)) {
  // Started in the body, after show_ and start_thread_ are set, because run uses both.
  thread_ = std::thread([this] { run(); });
}

SerialToastPoster::~SerialToastPoster() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  thread_.join();
  // No lock is needed here because thread_ has been joined and post no longer queues once
  // stopping_ is set.
  for (auto& item : queue_) {
    if (item.turn) {
      item.turn->decide(false);
    } else {
      item.done(failed(kStopped));
    }
  }
}

Expected<void> SerialToastPoster::post(ToastRequest request, ToastOutcomeHandler done) {
  Item item;
  if (request.watched) {
    item.turn = std::make_shared<Turn>();
    try {
      start_thread_(
          [show = show_, request = std::move(request), done = std::move(done), turn = item.turn] {
            name_current_thread("notification");
            if (!turn->wait()) return done(failed(kStopped));
            done(show(request));
          });
    } catch (const std::system_error& error) {
      // When the thread cannot start, nothing is queued and done is never called.
      return make_error(error.code().message());
    }
  } else {
    item.request = std::move(request);
    item.done = std::move(done);
  }
  {
    std::lock_guard lock(mutex_);
    if (!stopping_) {
      queue_.push_back(std::move(item));
      // Reset after queuing so the lines below act only on an item the stopping poster refused.
      item = Item{};
    }
  }
  if (item.turn) item.turn->decide(false);
  if (item.done) item.done(failed(kStopped));
  wake_.notify_one();
  return {};
}

void SerialToastPoster::run() {
  name_current_thread("notify-queue");
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
    // Exits even with items left; the destructor ends those.
    if (stopping_) return;
    Item item = std::move(queue_.front());
    queue_.pop_front();
    // Unlocked while showing, so a slow show_ does not block post.
    lock.unlock();
    if (item.turn) {
      item.turn->decide(true);  // shown from its own thread, without waiting here
    } else {
      item.done(show_(item.request));
    }
    lock.lock();
  }
}

}  // namespace zentario::notifications
