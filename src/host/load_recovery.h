// What the window does when the application cannot be shown: which failures
// get the built-in page, when the application is loaded again by itself
// (a growing interval, a network that comes back, the user's button), and the
// rule for a page process that dies or hangs. Platform code feeds it the
// engine's events and applies the steps it returns; it keeps no timers itself.
#pragma once

#include <chrono>
#include <optional>
#include <string>

namespace zentario::host {

enum class LoadFailure {
  Offline,           // the computer has no network
  HostUnreachable,   // refused, reset or no route to the server
  NameNotResolved,   // the server's name is unknown (DNS)
  TimedOut,          // the server did not answer in time
  ServerError,       // the server answered the first load with a 5xx status
  Certificate,       // the server's TLS certificate is not trusted
  PageCrashed,       // the page's process died twice within a minute
  PageUnresponsive,  // the page's process hung twice within a minute
  Other,
};

// The built-in page's words for one failure.
struct FailureText {
  std::string title;
  std::string reason;
  std::string button;  // "Try again" or "Reload"
};

// Plain words for `failure`; http_status is named for ServerError only.
FailureText describe_failure(LoadFailure failure, int http_status = 0, bool retrying = false);

// What the platform does after one event, in this order: cancel the pending
// retry, show the built-in page, load the application's address again, arm
// the retry timer.
struct RecoveryStep {
  bool cancel_retry = false;
  std::optional<LoadFailure> show_page;
  int http_status = 0;    // with show_page == ServerError
  bool retrying = false;  // with show_page: a retry is armed
  bool load = false;
  std::optional<std::chrono::milliseconds> retry_after;

  bool operator==(const RecoveryStep&) const = default;
};

class LoadRecovery {
 public:
  using Clock = std::chrono::steady_clock;

  static constexpr std::chrono::milliseconds kFirstRetry{2000};
  static constexpr std::chrono::milliseconds kLongestRetry{60000};
  // A second process death within this time shows the page instead of a reload.
  static constexpr std::chrono::seconds kCrashWindow{60};

  // The main frame's load failed before any answer (network, name, TLS).
  RecoveryStep load_failed(LoadFailure failure);
  // The main frame committed a document from the network with this status
  // (0 for documents that carry none).
  RecoveryStep committed(int http_status);
  RecoveryStep retry_due();
  RecoveryStep network_available();
  RecoveryStep try_again();
  // The page's process died (crashed) or was ended because it hung.
  RecoveryStep process_ended(Clock::time_point now, bool hung);

  bool failed() const { return failure_.has_value(); }
  std::optional<LoadFailure> failure() const { return failure_; }

 private:
  RecoveryStep fail(LoadFailure failure, int http_status, bool retry);
  RecoveryStep reload_now();

  std::optional<LoadFailure> failure_;  // set while the built-in page shows
  int status_ = 0;
  bool retry_armed_ = false;
  bool shown_once_ = false;  // the application has loaded in this window
  std::chrono::milliseconds next_retry_ = kFirstRetry;
  std::optional<Clock::time_point> last_process_end_;
};

}  // namespace zentario::host
