#include "host/load_recovery.h"

#include <algorithm>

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
    case LoadFailure::Other:
      text.title = "Can't load the application";
      text.reason = "Something went wrong while loading the application.";
      break;
  }
  if (retrying) text.reason += " It will load again by itself as soon as it can.";
  return text;
}

RecoveryStep LoadRecovery::fail(LoadFailure failure, int http_status, bool retry) {
  failure_ = failure;
  status_ = http_status;
  retry_armed_ = retry;
  RecoveryStep step;
  step.cancel_retry = true;
  step.show_page = failure;
  step.http_status = http_status;
  step.retrying = retry;
  if (retry) {
    step.retry_after = next_retry_;
    next_retry_ = std::min(next_retry_ * 2, kLongestRetry);
  }
  return step;
}

RecoveryStep LoadRecovery::load_failed(LoadFailure failure) {
  // A certificate does not fix itself: waiting and retrying would only load
  // the same refusal again; the user's button (or a new network) retries.
  return fail(failure, 0, failure != LoadFailure::Certificate);
}

RecoveryStep LoadRecovery::committed(int http_status) {
  if (http_status >= 500 && http_status <= 599 && (!shown_once_ || failed()))
    return fail(LoadFailure::ServerError, http_status, true);
  shown_once_ = true;
  failure_.reset();
  retry_armed_ = false;
  next_retry_ = kFirstRetry;
  RecoveryStep step;
  step.cancel_retry = true;
  return step;
}

RecoveryStep LoadRecovery::retry_due() {
  RecoveryStep step;
  if (!failed()) return step;
  retry_armed_ = false;
  step.load = true;
  return step;
}

RecoveryStep LoadRecovery::network_available() {
  RecoveryStep step;
  if (!failed() || *failure_ == LoadFailure::PageCrashed ||
      *failure_ == LoadFailure::PageUnresponsive)
    return step;
  // A new network starts the waiting over.
  next_retry_ = kFirstRetry;
  retry_armed_ = false;
  step.cancel_retry = true;
  step.load = true;
  return step;
}

RecoveryStep LoadRecovery::try_again() {
  RecoveryStep step;
  if (!failed()) return step;
  retry_armed_ = false;
  step.cancel_retry = true;
  step.load = true;
  return step;
}

RecoveryStep LoadRecovery::process_ended(Clock::time_point now, bool hung) {
  if (failed()) {
    // The built-in page's own process went: show it again as it was.
    RecoveryStep step;
    step.show_page = failure_;
    step.http_status = status_;
    step.retrying = retry_armed_;
    return step;
  }
  const bool again = last_process_end_ && now - *last_process_end_ < kCrashWindow;
  last_process_end_ = now;
  if (again) return fail(hung ? LoadFailure::PageUnresponsive : LoadFailure::PageCrashed, 0, false);
  RecoveryStep step;
  step.load = true;
  return step;
}

}  // namespace zentario::host
