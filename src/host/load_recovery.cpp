#include "host/load_recovery.h"

#include <algorithm>
#include <utility>

namespace zentario::host {

FailureText describe_failure(LoadFailure failure, int http_status, bool retrying) {
  FailureText text;
  text.button = "Try again";
  switch (failure) {
    case LoadFailure::Offline:
      text.title = "You're offline";
      text.reason = "This computer isn't connected to a network.";
      break;
    case LoadFailure::HostUnreachable:
      text.title = "Can't reach the server";
      text.reason =
          "The server didn't answer. It may be down for a moment, or a firewall or "
          "proxy may be in the way.";
      break;
    case LoadFailure::NameNotResolved:
      text.title = "Can't find the server";
      text.reason =
          "The server's address couldn't be looked up. Check that this computer is "
          "connected to the internet.";
      break;
    case LoadFailure::TimedOut:
      text.title = "The server is taking too long";
      text.reason = "The server didn't answer in time. The connection may be slow.";
      break;
    case LoadFailure::ServerError:
      text.title = "The server has a problem";
      text.reason = "The server couldn't show the application right now";
      if (http_status > 0) text.reason += " (error " + std::to_string(http_status) + ")";
      text.reason += ". This usually passes quickly.";
      break;
    case LoadFailure::ProxyRefused:
      text.title = "The proxy refused the connection";
      text.reason = "The network's proxy server wouldn't connect this computer to the server";
      if (http_status > 0) text.reason += " (error " + std::to_string(http_status) + ")";
      text.reason += ". Its settings, or the network's administrator, may need to allow it.";
      break;
    case LoadFailure::Certificate:
      text.title = "The connection isn't secure";
      text.reason =
          "The server's security certificate isn't valid, so nothing was sent to it. "
          "A network that inspects secure connections can cause this.";
      break;
    case LoadFailure::PageCrashed:
      text.title = "The page stopped working";
      text.reason = "The page closed unexpectedly twice within a minute.";
      text.button = "Reload";
      break;
    case LoadFailure::PageUnresponsive:
      text.title = "The page stopped responding";
      text.reason = "The page stopped responding twice within a minute.";
      text.button = "Reload";
      break;
    case LoadFailure::PageKeepsEnding:
      text.title = "The page keeps stopping";
      text.reason = "The page's process ended again and again, so the window stopped starting it.";
      text.button = "Reload";
      break;
    case LoadFailure::SlowFirstLoad:
      text.title = "The server is slow to answer";
      text.reason =
          "Nothing has arrived from the server yet. Still trying: the application shows here "
          "as soon as it arrives.";
      break;
    case LoadFailure::Other:
      text.title = "Can't load the application";
      text.reason = "Something went wrong while loading the application.";
      break;
  }
  if (retrying) text.reason += " It will load again by itself as soon as it can.";
  return text;
}

LoadRecovery::LoadRecovery(std::chrono::milliseconds slow_first_load, Now now)
    : slow_first_load_(slow_first_load), now_(std::move(now)) {}

bool LoadRecovery::retries_by_itself() const {
  if (!failure_) return false;
  switch (*failure_) {
    // A certificate does not fix itself: waiting and retrying would only
    // load the same refusal again; the user's button (or a new network)
    // retries. A page that kills its process waits for the user.
    case LoadFailure::Certificate:
    case LoadFailure::PageCrashed:
    case LoadFailure::PageUnresponsive:
    case LoadFailure::PageKeepsEnding:
    case LoadFailure::SlowFirstLoad:
      return false;
    default:
      return true;
  }
}

void LoadRecovery::arm(RecoveryStep& step, std::chrono::milliseconds after) {
  step.retry_after = after;
  retry_armed_ = true;
  retry_at_ = now_() + after;
}

int LoadRecovery::recent_restarts() {
  const Clock::time_point now = now_();
  while (!restarts_.empty() && now - restarts_.front() >= kRestartWindow) restarts_.pop_front();
  return static_cast<int>(restarts_.size());
}

RecoveryStep LoadRecovery::fail(LoadFailure failure, int http_status, bool retry) {
  failure_ = failure;
  status_ = http_status;
  loading_ = false;
  page_ = Page::ReplacingDocument;
  retry_armed_ = false;
  RecoveryStep step;
  step.cancel_retry = true;
  step.hide_message = message_.has_value();
  message_.reset();
  step.show_page = failure;
  step.http_status = http_status;
  step.retrying = retry;
  if (retry) {
    arm(step, next_retry_);
    next_retry_ = std::min(next_retry_ * 2, kLongestRetry);
  }
  return step;
}

// Whatever becomes of this load (an answer, a failure, a process that ends
// or a load the engine drops without a word), the next retry is already on
// its way while the failure is one that retries by itself.
RecoveryStep LoadRecovery::load_again(RecoveryStep step) {
  loading_ = true;
  last_load_ = now_();
  step.load = true;
  if (retries_by_itself()) arm(step, next_retry_);
  return step;
}

// The window stops starting pages: its own message, which needs no web
// process, until the user asks again.
RecoveryStep LoadRecovery::give_up() {
  failure_ = LoadFailure::PageKeepsEnding;
  message_ = LoadFailure::PageKeepsEnding;
  status_ = 0;
  loading_ = false;
  page_ = Page::None;
  retry_armed_ = false;
  RecoveryStep step;
  step.cancel_retry = true;
  step.show_message = LoadFailure::PageKeepsEnding;
  return step;
}

RecoveryStep LoadRecovery::load_started() {
  RecoveryStep step;
  if (started_) return step;
  started_ = true;
  loading_ = true;
  step.check_slow_after = slow_first_load_;
  return step;
}

RecoveryStep LoadRecovery::slow_check_due() {
  RecoveryStep step;
  if (shown_once_ || failed() || answered_ || message_ || !loading_) return step;
  message_ = LoadFailure::SlowFirstLoad;
  step.show_message = LoadFailure::SlowFirstLoad;
  return step;
}

RecoveryStep LoadRecovery::load_failed(LoadFailure failure, int http_status) {
  // The surest word that the network is gone: the next notice that it is
  // available is a change, even from a system that never says it went.
  if (failure == LoadFailure::Offline) network_available_ = false;
  failure_ = failure;
  return fail(failure, http_status, retries_by_itself());
}

RecoveryStep LoadRecovery::committed(int http_status) {
  answered_ = true;
  if (http_status >= 500 && http_status <= 599 && (!shown_once_ || failed()))
    return fail(LoadFailure::ServerError, http_status, true);
  shown_once_ = true;
  failure_.reset();
  loading_ = false;
  page_ = Page::None;
  retry_armed_ = false;
  next_retry_ = kFirstRetry;
  RecoveryStep step;
  step.cancel_retry = true;
  step.hide_message = message_.has_value();
  message_.reset();
  return step;
}

void LoadRecovery::page_shown() {
  if (page_ != Page::None) page_ = Page::Shown;
}

RecoveryStep LoadRecovery::retry_due() {
  if (!failed() || *failure_ == LoadFailure::PageKeepsEnding) return {};
  retry_armed_ = false;
  // The last retry's load never came back: it counts as failed.
  if (loading_) next_retry_ = std::min(next_retry_ * 2, kLongestRetry);
  return load_again({});
}

RecoveryStep LoadRecovery::network_changed(bool available) {
  const bool was_available = std::exchange(network_available_, available);
  RecoveryStep step;
  if (!available || was_available || !failed()) return step;
  if (*failure_ == LoadFailure::PageCrashed || *failure_ == LoadFailure::PageUnresponsive ||
      *failure_ == LoadFailure::PageKeepsEnding)
    return step;
  const Clock::time_point now = now_();
  if (last_load_ && now - *last_load_ < kNetworkQuiet) {
    // Too soon after the last load: the retry comes when the quiet time ends.
    const Clock::time_point at = *last_load_ + kNetworkQuiet;
    if (retry_armed_ && retry_at_ <= at) return step;
    step.cancel_retry = true;
    arm(step, std::chrono::ceil<std::chrono::milliseconds>(at - now));
    return step;
  }
  // A new network starts the waiting over.
  next_retry_ = kFirstRetry;
  retry_armed_ = false;
  step.cancel_retry = true;
  return load_again(step);
}

RecoveryStep LoadRecovery::try_again() {
  if (!failed() && !message_) return {};
  retry_armed_ = false;
  RecoveryStep step;
  step.cancel_retry = true;
  if (message_ == LoadFailure::SlowFirstLoad) {
    // The view shows again while the load starts over: whatever the engine
    // puts up meanwhile (its sign-in dialog) must be seen. Still nothing
    // after the threshold brings the message back.
    message_.reset();
    step.hide_message = true;
    step.check_slow_after = slow_first_load_;
  }
  return load_again(step);
}

RecoveryStep LoadRecovery::restart_after_end(bool hung) {
  if (recent_restarts() >= kMostRestarts) return give_up();
  restarts_.push_back(now_());
  RecoveryStep step =
      fail(hung ? LoadFailure::PageUnresponsive : LoadFailure::PageCrashed, 0, false);
  page_ = Page::InOwnProcess;
  return step;
}

RecoveryStep LoadRecovery::process_ended(bool hung) {
  if (!failed()) {
    // The application's process: reloaded once, the built-in page when it
    // happens again within the window.
    if (recent_restarts() > 0) return restart_after_end(hung);
    restarts_.push_back(now_());
    return load_again({});
  }
  if (loading_) {
    // A load under way (a retry, the button's) went with its process: that
    // load failed, and the schedule goes on from it.
    if (*failure_ == LoadFailure::PageKeepsEnding) return give_up();
    RecoveryStep step = fail(*failure_, status_, retries_by_itself());
    page_ = Page::InOwnProcess;
    return step;
  }
  if (page_ == Page::None) return {};  // the window's own message shows: no page to restart
  if (page_ != Page::ReplacingDocument) {
    // The built-in page's own process.
    if (recent_restarts() >= kMostRestarts) return give_up();
    restarts_.push_back(now_());
  }
  // Shown again as it was, in a process of its own; its retry kept.
  page_ = Page::InOwnProcess;
  RecoveryStep step;
  step.show_page = failure_;
  step.http_status = status_;
  if (!retry_armed_ && retries_by_itself()) {
    arm(step, next_retry_);
    next_retry_ = std::min(next_retry_ * 2, kLongestRetry);
  }
  step.retrying = retry_armed_;
  return step;
}

}  // namespace zentario::host
