// What the window does when the application cannot be shown: which failures
// get the built-in page, when the application is loaded again by itself
// (a growing interval, a network that comes back, the user's button), the
// rule for a page process that dies or hangs, and how many of those
// restarts it makes before it stops and says so. Platform code feeds it the
// engine's events and applies the steps it returns; it keeps no timers
// itself, and reads the time through the clock it is given.
#pragma once

#include <chrono>
#include <deque>
#include <functional>
#include <optional>
#include <string>

namespace zentario::host {

enum class LoadFailure {
  Offline,           // the computer has no network
  HostUnreachable,   // refused, reset or no route to the server
  NameNotResolved,   // the server's name is unknown (DNS)
  TimedOut,          // the server did not answer in time
  ServerError,       // the server answered the first load with a 5xx status
  ProxyRefused,      // the proxy answered the tunnel request with an error status
  Certificate,       // the server's TLS certificate is not trusted
  PageCrashed,       // the page's process died twice within a minute
  PageUnresponsive,  // the page's process hung twice within a minute
  PageKeepsEnding,   // the built-in page's own process ended again and again
  SlowFirstLoad,     // nothing has arrived for the first load yet; still loading
  Other,
};

// The built-in page's words for one failure.
struct FailureText {
  std::string title;
  std::string reason;
  std::string button;  // "Try again" or "Reload"
};

// Plain words for `failure`; http_status is named for ServerError and
// ProxyRefused only.
FailureText describe_failure(LoadFailure failure, int http_status = 0, bool retrying = false);

// What the platform does after one event, in this order: cancel the pending
// retry, take the window's own message away, show the built-in page, show
// the window's own message, load the application's address again, arm the
// retry timer, arm the slow-load check.
struct RecoveryStep {
  bool cancel_retry = false;
  bool hide_message = false;
  std::optional<LoadFailure> show_page;
  // The same words drawn by the window itself, over the view, with no web
  // process: for when the built-in page cannot live, and for a first load
  // that is still on its way (which goes on underneath).
  std::optional<LoadFailure> show_message;
  int http_status = 0;    // with show_page: ServerError or ProxyRefused
  bool retrying = false;  // with show_page: a retry is armed
  bool load = false;
  std::optional<std::chrono::milliseconds> retry_after;
  std::optional<std::chrono::milliseconds> check_slow_after;

  bool operator==(const RecoveryStep&) const = default;
};

class LoadRecovery {
 public:
  using Clock = std::chrono::steady_clock;
  using Now = std::function<Clock::time_point()>;

  static constexpr std::chrono::milliseconds kFirstRetry{2000};
  static constexpr std::chrono::milliseconds kLongestRetry{60000};
  // Automatic restarts after a process ended are counted over this time: the
  // application is reloaded only when there was none, and the built-in page
  // shown again only while there were fewer than kMostRestarts.
  static constexpr std::chrono::seconds kRestartWindow{60};
  static constexpr int kMostRestarts = 3;
  // A network that comes back loads at once only this long after the last
  // load; sooner, the retry is brought forward to the end of this time.
  static constexpr std::chrono::seconds kNetworkQuiet{5};
  // A first load with no answer for this long gets the window's message.
  static constexpr std::chrono::seconds kSlowFirstLoad{30};

  explicit LoadRecovery(std::chrono::milliseconds slow_first_load = kSlowFirstLoad,
                        Now now = &Clock::now);

  // The main frame started a load; the first one arms the slow-load check.
  RecoveryStep load_started();
  // The load has an answer from the network (a response, a sign-in request).
  void answered() { answered_ = true; }
  RecoveryStep slow_check_due();
  // The main frame's load failed before any answer (network, name, TLS, a
  // proxy's refusal with its status).
  RecoveryStep load_failed(LoadFailure failure, int http_status = 0);
  // The main frame committed a document from the network with this status
  // (0 for documents that carry none).
  RecoveryStep committed(int http_status);
  // The built-in page the last step showed has committed: a process that
  // ends from now on is its own.
  void page_shown();
  RecoveryStep retry_due();
  // The system's word on the network; only a change to available counts.
  RecoveryStep network_changed(bool available);
  // The button of the built-in page or of the window's message.
  RecoveryStep try_again();
  // The page's process died (crashed) or was ended because it hung.
  RecoveryStep process_ended(bool hung);

  bool failed() const { return failure_.has_value(); }
  std::optional<LoadFailure> failure() const { return failure_; }

 private:
  // Where the built-in page is: asked for after a failed load (still in the
  // process of the document it replaces), asked for in a process of its
  // own after one ended, or committed.
  enum class Page { None, ReplacingDocument, InOwnProcess, Shown };

  RecoveryStep fail(LoadFailure failure, int http_status, bool retry);
  RecoveryStep load_again(RecoveryStep step);
  RecoveryStep restart_after_end(bool hung);
  RecoveryStep give_up();
  void arm(RecoveryStep& step, std::chrono::milliseconds after);
  bool retries_by_itself() const;
  int recent_restarts();

  std::chrono::milliseconds slow_first_load_;
  Now now_;

  std::optional<LoadFailure> failure_;  // set while the built-in page or message says so
  std::optional<LoadFailure> message_;  // the window's own message that shows
  int status_ = 0;
  Page page_ = Page::None;
  bool shown_once_ = false;  // the application has loaded in this window
  bool started_ = false;     // the first load has begun
  bool answered_ = false;    // ... and has an answer
  bool loading_ = false;     // a load of the application is under way
  bool retry_armed_ = false;
  Clock::time_point retry_at_{};
  std::chrono::milliseconds next_retry_ = kFirstRetry;
  std::optional<Clock::time_point> last_load_;
  bool network_available_ = true;
  std::deque<Clock::time_point> restarts_;
};

}  // namespace zentario::host
