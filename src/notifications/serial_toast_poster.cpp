#include "notifications/serial_toast_poster.h"

#include <system_error>

#include "notifications/platform.h"

namespace zentario::notifications {
namespace {

ToastOutcome failed(std::string error) {
  return ToastOutcome{ToastOutcome::Kind::Failed, {}, std::move(error)};
}

}  // namespace

SerialToastPoster::SerialToastPoster(Show show) : show_(std::move(show)) {
  thread_ = std::thread([this] { run(); });
}

SerialToastPoster::~SerialToastPoster() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  thread_.join();
  for (auto& [request, done] : queue_) done(failed("the notification service stopped"));
}

void SerialToastPoster::post(ToastRequest request, ToastOutcomeHandler done) {
  {
    std::lock_guard lock(mutex_);
    if (!stopping_) {
      queue_.emplace_back(std::move(request), std::move(done));
      done = nullptr;
    }
  }
  if (done) return done(failed("the notification service stopped"));
  wake_.notify_one();
}

void SerialToastPoster::run() {
  name_current_thread("notify-queue");
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
    if (stopping_) return;
    auto [request, done] = std::move(queue_.front());
    queue_.pop_front();
    lock.unlock();
    show(std::move(request), std::move(done));
    lock.lock();
  }
}

void SerialToastPoster::show(ToastRequest request, ToastOutcomeHandler done) {
  if (!request.watched) return done(show_(request));
  try {
    std::thread([show = show_, request = std::move(request), done] {
      name_current_thread("notification");
      done(show(request));
    }).detach();
  } catch (const std::system_error& error) {
    done(failed(error.code().message()));
  }
}

}  // namespace zentario::notifications
