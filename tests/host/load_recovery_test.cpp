/*
 * Feeds the LoadRecovery state machine scripted event sequences under a clock the test sets, and
 * checks that each event yields exactly the expected RecoveryStep. It also checks the failure
 * texts, the recovery page template and the base64 and data URL helpers. Each event is one
 * alternative of a variant, and Machine::feed sends it to the matching LoadRecovery method. The
 * builder functions below compose expected steps, most of them starting from settles(). run_cases
 * builds a fresh Machine for every Case, so nothing carries over between cases, while steps within
 * a case build on each other in order.
 */
#include "host/load_recovery.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "host/data_url.h"
#include "host/recovery_page.h"

namespace {

using namespace std::chrono_literals;
using zentario::host::describe_failure;
using zentario::host::FailureText;
using zentario::host::LoadFailure;
using zentario::host::LoadRecovery;
using zentario::host::RecoveryStep;

// One event fed to the machine.
struct Started {};
struct Answered {};
struct SlowDue {};
// status is passed to load_failed together with the failure; it stays 0 unless a case gives one,
// as the proxy case does with 403 and 502.
struct Fail {
  LoadFailure failure;
  int status = 0;
};
// In the cases, a 5xx status before the application has shown becomes a ServerError page, and
// every other status settles.
struct Commit {
  int status;
};
struct PageShown {};
struct RetryDue {};
struct Network {
  bool available;
};
struct TryAgain {};
// hung distinguishes a hang from a death; the cases expect PageUnresponsive rather than
// PageCrashed when it is set.
struct ProcessEnd {
  bool hung = false;
};
using Event = std::variant<Started, Answered, SlowDue, Fail, Commit, PageShown, RetryDue, Network,
                           TryAgain, ProcessEnd>;

// The machine with a clock the test moves.
struct Machine {
  // The clock lambda captures this and reads now on every call, so assigning now is the only way
  // time moves; slow is the slow-first-load threshold that Started arms.
  explicit Machine(std::chrono::milliseconds slow = 30s) : machine(slow, [this] { return now; }) {}

  // if constexpr keeps exactly one branch per alternative; answered and page_shown return nothing,
  // so those branches return an empty step and their expected value is nothing().
  RecoveryStep feed(const Event& event) {
    return std::visit(
        [&](const auto& e) -> RecoveryStep {
          using E = std::decay_t<decltype(e)>;
          if constexpr (std::is_same_v<E, Started>) return machine.load_started();
          if constexpr (std::is_same_v<E, Answered>) {
            machine.answered();
            return {};
          }
          if constexpr (std::is_same_v<E, SlowDue>) return machine.slow_check_due();
          if constexpr (std::is_same_v<E, Fail>) return machine.load_failed(e.failure, e.status);
          if constexpr (std::is_same_v<E, Commit>) return machine.committed(e.status);
          if constexpr (std::is_same_v<E, PageShown>) {
            machine.page_shown();
            return {};
          }
          if constexpr (std::is_same_v<E, RetryDue>) return machine.retry_due();
          if constexpr (std::is_same_v<E, Network>) return machine.network_changed(e.available);
          if constexpr (std::is_same_v<E, TryAgain>) return machine.try_again();
          if constexpr (std::is_same_v<E, ProcessEnd>) return machine.process_ended(e.hung);
        },
        event);
  }

  // start and now are declared before machine, so both are initialized before machine's
  // constructor runs, in case it reads the clock during construction; case times are seconds added
  // to start.
  LoadRecovery::Clock::time_point start = LoadRecovery::Clock::time_point{} + 1000h;
  LoadRecovery::Clock::time_point now = start;
  LoadRecovery machine;
};

// A default RecoveryStep: no load, no page, no timer change; every expectation compares whole
// steps with ==.
RecoveryStep nothing() { return {}; }
// A load with no retry cancelled; next_retry is the timer the machine arms for the load after it,
// for example loads(4s) after the first 2s retry fires.
RecoveryStep loads(std::optional<std::chrono::milliseconds> next_retry = std::nullopt) {
  RecoveryStep step;
  step.load = true;
  step.retry_after = next_retry;
  return step;
}
// Only cancels the pending retry; this is what a committed document that counts as working
// returns.
RecoveryStep settles() {
  RecoveryStep step;
  step.cancel_retry = true;
  return step;
}
// The button, or a network that came back: at once, the next retry armed
// where the failure retries by itself.
RecoveryStep reloads_now(std::optional<std::chrono::milliseconds> next_retry = std::nullopt) {
  RecoveryStep step = settles();
  step.load = true;
  step.retry_after = next_retry;
  return step;
}
// A page that cancels the timer and arms no new one, with retrying false and status 0; certificate
// and process failures expect this.
RecoveryStep page_without_retry(LoadFailure failure) {
  RecoveryStep step = settles();
  step.show_page = failure;
  return step;
}
// Cancels the old timer, shows the page with its status, and arms the next retry, for example
// page(HostUnreachable, 2s) after a first failure.
RecoveryStep page(LoadFailure failure, std::chrono::milliseconds retry, int status = 0) {
  RecoveryStep step = page_without_retry(failure);
  step.http_status = status;
  step.retrying = true;
  step.retry_after = retry;
  return step;
}
// The built-in page shown again as it was, its timer left running.
RecoveryStep page_again(LoadFailure failure, bool retrying = true, int status = 0) {
  // Neither cancel_retry nor retry_after is set, which is what leaves the running timer alone;
  // retrying tells whether the page says it retries by itself.
  RecoveryStep step;
  step.show_page = failure;
  step.http_status = status;
  step.retrying = retrying;
  return step;
}
// The window's own message, with no web process.
RecoveryStep message(LoadFailure failure, bool cancel_retry = true) {
  RecoveryStep step;
  step.cancel_retry = cancel_retry;
  step.show_message = failure;
  return step;
}
// Cancels and re-arms at a new delay without loading; this is what a network coming back inside
// the quiet time expects.
RecoveryStep retry_in(std::chrono::milliseconds after) {
  RecoveryStep step = settles();
  step.retry_after = after;
  return step;
}
// Only the first Started of a Machine expects this; later ones expect nothing().
RecoveryStep check_slow_after(std::chrono::milliseconds after) {
  RecoveryStep step;
  step.check_slow_after = after;
  return step;
}
template <typename Step>
Step without_message(Step step) {
  step.hide_message = true;
  return step;
}
// The button of the "still trying" message: the view again, the load
// started over and watched again.
RecoveryStep slow_again() {
  // reloads_now() with no retry, plus hiding the message and re-arming the slow check at the
  // Machine's default 30s threshold.
  RecoveryStep step = without_message(reloads_now());
  step.check_slow_after = 30s;
  return step;
}

// One event at a time (seconds after the start; -1 keeps the time of the
// step before) and what the machine answers.
struct Step {
  Event event;
  RecoveryStep expected;
  double at = -1;
};

struct Case {
  const char* name;
  std::vector<Step> steps;
};

// Time is converted through duration<double> to the clock's own duration, so fractional seconds
// survive; index in the failure message names the step that went wrong.
void run_cases(const std::vector<Case>& cases) {
  for (const auto& c : cases) {
    Machine machine;
    int index = 0;
    for (const auto& step : c.steps) {
      if (step.at >= 0)
        machine.now = machine.start + std::chrono::duration_cast<LoadRecovery::Clock::duration>(
                                          std::chrono::duration<double>(step.at));
      EXPECT_EQ(machine.feed(step.event), step.expected) << c.name << ", step " << index;
      ++index;
    }
  }
}

TEST(LoadRecovery, AnswersEachEventOfAScenario) {
  // First case traced: the failure at 0 arms 2s, the retry at 2 loads and arms 4s, the next
  // failure's page reports that same 4s instead of doubling again, and the retry at 6 arms 8s;
  // after the commit, a stray RetryDue does nothing.
  run_cases({
      {"server down at start, back later: page, retries, application",
       {{Fail{LoadFailure::HostUnreachable}, page(LoadFailure::HostUnreachable, 2s), 0},
        {RetryDue{}, loads(4s), 2},
        {Fail{LoadFailure::HostUnreachable}, page(LoadFailure::HostUnreachable, 4s)},
        {RetryDue{}, loads(8s), 6},
        {Commit{200}, settles()},
        {RetryDue{}, nothing()}}},
      {"the network comes back: loads at once and starts the waiting over",
       {{Fail{LoadFailure::Offline}, page(LoadFailure::Offline, 2s), 0},
        {RetryDue{}, loads(4s), 2},
        {Fail{LoadFailure::Offline}, page(LoadFailure::Offline, 4s)},
        {Network{true}, reloads_now(2s), 10},
        {Fail{LoadFailure::NameNotResolved}, page(LoadFailure::NameNotResolved, 2s)}}},
      {"a network change while the application shows does nothing",
       {{Commit{200}, settles()},
        {Network{false}, nothing()},
        {Network{true}, nothing()},
        {TryAgain{}, nothing()}}},
      {"the button loads at once",
       {{Fail{LoadFailure::TimedOut}, page(LoadFailure::TimedOut, 2s)},
        {TryAgain{}, reloads_now(4s)},
        {Commit{200}, settles()}}},
      {"a certificate failure never retries by itself",
       {{Fail{LoadFailure::Certificate}, page_without_retry(LoadFailure::Certificate), 0},
        {RetryDue{}, loads()},  // a timer armed before still fires once
        {Fail{LoadFailure::Certificate}, page_without_retry(LoadFailure::Certificate)},
        {TryAgain{}, reloads_now()},
        {Fail{LoadFailure::Certificate}, page_without_retry(LoadFailure::Certificate)},
        {Network{false}, nothing(), 10},
        {Network{true}, reloads_now()}}},
      {"a proxy that refuses the tunnel is a failed load that retries",
       {{Fail{LoadFailure::ProxyRefused, 403}, page(LoadFailure::ProxyRefused, 2s, 403)},
        {RetryDue{}, loads(4s)},
        {Fail{LoadFailure::ProxyRefused, 502}, page(LoadFailure::ProxyRefused, 4s, 502)},
        {Commit{200}, settles()}}},
      {"a 5xx first load is a failure, and stays one while retrying",
       {{Commit{503}, page(LoadFailure::ServerError, 2s, 503)},
        {RetryDue{}, loads(4s)},
        {Commit{500}, page(LoadFailure::ServerError, 4s, 500)},
        {RetryDue{}, loads(8s)},
        {Commit{200}, settles()}}},
      {"a 5xx after the application has shown is the server's own page",
       {{Commit{200}, settles()}, {Commit{502}, settles()}, {Commit{404}, settles()}}},
      {"4xx and documents without a status are loads that worked",
       {{Commit{404}, settles()}, {Commit{0}, settles()}}},
      {"a process death is reloaded once; a second within a minute shows the page",
       {{Commit{200}, settles()},
        {ProcessEnd{}, loads(), 0},
        {Commit{200}, settles()},
        {ProcessEnd{}, page_without_retry(LoadFailure::PageCrashed), 59},
        {RetryDue{}, loads()},
        {Network{false}, nothing()},
        {Network{true}, nothing()},
        {TryAgain{}, reloads_now()},
        {Commit{200}, settles()}}},
      {"deaths a minute or more apart are each reloaded",
       {{Commit{200}, settles()},
        {ProcessEnd{}, loads(), 0},
        {ProcessEnd{}, loads(), 60},
        {ProcessEnd{}, loads(), 200}}},
      {"a hang counts like a death and is named as one",
       {{Commit{200}, settles()},
        {ProcessEnd{true}, loads(), 0},
        {ProcessEnd{true}, page_without_retry(LoadFailure::PageUnresponsive), 10}}},
      {"the built-in page's own process ending shows the page again, timer kept",
       {{Fail{LoadFailure::HostUnreachable}, page(LoadFailure::HostUnreachable, 2s), 0},
        {PageShown{}, nothing()},
        {ProcessEnd{}, page_again(LoadFailure::HostUnreachable), 1},
        {RetryDue{}, loads(4s), 2}}},
  });
}

// Every restart after a process ended counts, the built-in page's own
// included: past the bound the window stops starting pages and shows its
// own message, which needs no web process, until the user asks again.
TEST(LoadRecovery, RestartsStopAtTheBoundWithTheWindowsOwnMessage) {
  // In each case the message comes at the fourth process end within a minute: ends at 0, 1, 2 and
  // 3 here, and at 0.5, 1, 1.5 and 1.9 in the next case. In the last case, 59, 61, 91 and 100 all
  // fall within sixty seconds of 100, while at 91 only 59, 61 and 91 do.
  run_cases({
      {"the application's page, then the built-in page, die again and again",
       {{Commit{200}, settles()},
        {ProcessEnd{}, loads(), 0},
        {ProcessEnd{}, page_without_retry(LoadFailure::PageCrashed), 1},
        {PageShown{}, nothing()},
        {ProcessEnd{}, page_again(LoadFailure::PageCrashed, false), 2},
        {PageShown{}, nothing()},
        {ProcessEnd{}, message(LoadFailure::PageKeepsEnding), 3},
        // Nothing starts by itself any more.
        {ProcessEnd{}, nothing(), 4},
        {RetryDue{}, nothing()},
        {Network{false}, nothing()},
        {Network{true}, nothing(), 20},
        // The message's button starts once more; a load that dies brings the
        // message back at once, one that arrives takes it away.
        {TryAgain{}, reloads_now(), 21},
        {ProcessEnd{}, message(LoadFailure::PageKeepsEnding), 22},
        {TryAgain{}, reloads_now(), 23},
        {Commit{200}, without_message(settles())}}},
      {"a built-in page that dies before it ever shows",
       {{Fail{LoadFailure::HostUnreachable}, page(LoadFailure::HostUnreachable, 2s), 0},
        {PageShown{}, nothing()},
        {ProcessEnd{}, page_again(LoadFailure::HostUnreachable), 0.5},
        {ProcessEnd{}, page_again(LoadFailure::HostUnreachable), 1},
        {ProcessEnd{}, page_again(LoadFailure::HostUnreachable), 1.5},
        {ProcessEnd{}, message(LoadFailure::PageKeepsEnding), 1.9},
        {RetryDue{}, nothing(), 2}}},
      {"built-in page deaths more than the window apart are each mended",
       {{Fail{LoadFailure::Certificate}, page_without_retry(LoadFailure::Certificate), 0},
        {PageShown{}, nothing()},
        {ProcessEnd{}, page_again(LoadFailure::Certificate, false), 0},
        {PageShown{}, nothing()},
        {ProcessEnd{}, page_again(LoadFailure::Certificate, false), 30},
        {PageShown{}, nothing()},
        {ProcessEnd{}, page_again(LoadFailure::Certificate, false), 59},
        {PageShown{}, nothing()},
        {ProcessEnd{}, page_again(LoadFailure::Certificate, false), 61},
        {PageShown{}, nothing()},
        {ProcessEnd{}, page_again(LoadFailure::Certificate, false), 91},
        {PageShown{}, nothing()},
        {ProcessEnd{}, message(LoadFailure::PageKeepsEnding), 100}}},
  });
}

// A process that ends or hangs while a retry loads ends that retry only:
// the schedule goes on and the application appears once the server is back.
TEST(LoadRecovery, TheRetryScheduleSurvivesAProcessEndingDuringARetry) {
  // An end during a retry's load expects page() with the delay already armed (4s at 5, 16s at 18),
  // so the doubling goes on; an end while the 503 document or the page shows expects page_again,
  // keeping the timer and the 503 status.
  run_cases({
      {"a server answering 503 with a page that hangs",
       {{Commit{503}, page(LoadFailure::ServerError, 2s, 503), 0},
        // The 503 document hangs before the built-in page replaces it.
        {ProcessEnd{true}, page_again(LoadFailure::ServerError, true, 503), 1},
        {PageShown{}, nothing()},
        {RetryDue{}, loads(4s), 2},
        {ProcessEnd{true}, page(LoadFailure::ServerError, 4s, 503), 5},
        {PageShown{}, nothing()},
        {RetryDue{}, loads(8s), 9},
        {Commit{503}, page(LoadFailure::ServerError, 8s, 503), 9.5},
        {ProcessEnd{true}, page_again(LoadFailure::ServerError, true, 503), 12},
        {PageShown{}, nothing()},
        {RetryDue{}, loads(16s), 17.5},
        {ProcessEnd{}, page(LoadFailure::ServerError, 16s, 503), 18},
        {PageShown{}, nothing()},
        {RetryDue{}, loads(32s), 34},
        {ProcessEnd{}, page(LoadFailure::ServerError, 32s, 503), 35},
        {PageShown{}, nothing()},
        // The server is back.
        {RetryDue{}, loads(60s), 67},
        {Commit{200}, settles()}}},
      {"a retry whose load the engine drops without a word",
       {{Fail{LoadFailure::HostUnreachable}, page(LoadFailure::HostUnreachable, 2s), 0},
        {RetryDue{}, loads(4s), 2},
        {RetryDue{}, loads(8s), 6},
        {RetryDue{}, loads(16s), 14},
        {Fail{LoadFailure::HostUnreachable}, page(LoadFailure::HostUnreachable, 16s), 15}}},
      {"the button's load ending with its process",
       {{Fail{LoadFailure::TimedOut}, page(LoadFailure::TimedOut, 2s), 0},
        {PageShown{}, nothing()},
        {TryAgain{}, reloads_now(4s), 1},
        {ProcessEnd{}, page(LoadFailure::TimedOut, 4s), 1.5}}},
  });
}

// Outside events act on a change only, and not more often than the quiet
// time: a route that changes forty times loads nothing, and a network that
// keeps coming and going loads once, with the retry brought forward.
TEST(LoadRecovery, NetworkNoticesActOnAChangeAtMostOncePerQuietTime) {
  // First case: the last load was at 6, so the network back at 7 gives retry_in(4s), which lands
  // at 11, five seconds after that load and before the 14 the schedule had. At 20, nine seconds
  // after the load at 11, it reloads at once and the waiting restarts at 2s.
  run_cases({
      {"a network that comes back too soon after a load brings the retry forward",
       {{Fail{LoadFailure::HostUnreachable}, page(LoadFailure::HostUnreachable, 2s), 0},
        {RetryDue{}, loads(4s), 2},
        {Fail{LoadFailure::HostUnreachable}, page(LoadFailure::HostUnreachable, 4s)},
        {RetryDue{}, loads(8s), 6},
        {Fail{LoadFailure::HostUnreachable}, page(LoadFailure::HostUnreachable, 8s)},
        {Network{false}, nothing(), 7},
        {Network{true}, retry_in(4s)},  // at 11, the end of the quiet time
        {Network{false}, nothing(), 8},
        {Network{true}, nothing()},  // already due by then
        {RetryDue{}, loads(16s), 11},
        {Fail{LoadFailure::HostUnreachable}, page(LoadFailure::HostUnreachable, 16s)},
        {Network{false}, nothing(), 20},
        {Network{true}, reloads_now(2s)}}},
      {"an offline failure is word enough that the network went",
       {{Fail{LoadFailure::Offline}, page(LoadFailure::Offline, 2s), 0},
        {Network{true}, reloads_now(2s), 1}}},
  });

  // Forty notices over ten seconds while the server stays down; retries
  // fire when due. Route changes add no load to the retries; a network that
  // keeps coming and going adds at most one per quiet time, never sooner
  // than that after another load.
  for (const bool flapping : {false, true}) {
    // Each pass uses a fresh Machine, so the route-change run and the flapping run do not share
    // retry state or load history.
    Machine m;
    std::optional<LoadRecovery::Clock::time_point> retry_at;
    std::vector<LoadRecovery::Clock::time_point> loads_at;
    int network_loads = 0;
    // Declared as std::function so that it can call itself. It plays the host: it tracks the retry
    // timer, records every load, and answers each load with an immediate failure because the
    // server stays down.
    std::function<void(const RecoveryStep&, bool)> take = [&](const RecoveryStep& step,
                                                              bool from_network) {
      if (step.cancel_retry) retry_at.reset();
      if (step.retry_after) retry_at = m.now + *step.retry_after;
      if (!step.load) return;
      if (from_network) {
        ++network_loads;
        if (!loads_at.empty()) {
          // A load caused by a network notice must come at least kNetworkQuiet after the previous
          // load of any kind.
          EXPECT_GE(m.now - loads_at.back(), LoadRecovery::kNetworkQuiet);
        }
      }
      loads_at.push_back(m.now);
      take(m.feed(Fail{LoadFailure::HostUnreachable}), false);
    };
    take(m.feed(Fail{LoadFailure::HostUnreachable}), false);
    for (int i = 0; i < 40; ++i) {
      // Forty ticks 250 ms apart cover 0 to 9.75 seconds.
      m.now = m.start + 250ms * i;
      if (retry_at && *retry_at <= m.now) take(m.feed(RetryDue{}), false);
      if (flapping) take(m.feed(Network{false}), true);
      take(m.feed(Network{true}), true);
    }
    // Repeated Network{true} without a false in between is a route change and must never load;
    // flapping may load, but at most twice.
    EXPECT_LE(network_loads, flapping ? 2 : 0) << (flapping ? "flapping" : "route changes");
    if (flapping) {
      EXPECT_GE(network_loads, 1);
    }
    // The schedule alone loads at 0, 2 and 6 (the next retry would be at 14), so this leaves room
    // for one load caused by the network.
    EXPECT_LE(loads_at.size(), 4u);
  }
}

// The first load with nothing back: the window's own message after the
// threshold, while the load goes on; the application replaces it.
TEST(LoadRecovery, ASlowFirstLoadShowsTheWindowsMessageWithoutStoppingIt) {
  // Traced: the check armed at 0 fires at 30 and shows the message without cancelling anything;
  // after the button at 31 the check comes back at 61, which is 31 plus 30. A commit or a page
  // that arrives after the message shows also hides it.
  run_cases({
      {"nothing for the whole threshold",
       {{Started{}, check_slow_after(30s), 0},
        {Started{}, nothing()},  // later loads are not watched
        {SlowDue{}, message(LoadFailure::SlowFirstLoad, false), 30},
        {SlowDue{}, nothing()},
        {Commit{200}, without_message(settles()), 41}}},
      {"an answer in time",
       {{Started{}, check_slow_after(30s)}, {Answered{}, nothing()}, {SlowDue{}, nothing(), 30}}},
      {"a failure in time",
       {{Started{}, check_slow_after(30s)},
        {Fail{LoadFailure::HostUnreachable}, page(LoadFailure::HostUnreachable, 2s)},
        {SlowDue{}, nothing(), 30}}},
      {"the message's button shows the view and starts over; the message comes back",
       {{Started{}, check_slow_after(30s)},
        {SlowDue{}, message(LoadFailure::SlowFirstLoad, false), 30},
        {TryAgain{}, slow_again(), 31},
        {SlowDue{}, message(LoadFailure::SlowFirstLoad, false), 61},
        {Fail{LoadFailure::TimedOut}, without_message(page(LoadFailure::TimedOut, 2s)), 90}}},
      {"the load started over fails before the threshold",
       {{Started{}, check_slow_after(30s)},
        {SlowDue{}, message(LoadFailure::SlowFirstLoad, false), 30},
        {TryAgain{}, slow_again(), 31},
        {Fail{LoadFailure::TimedOut}, page(LoadFailure::TimedOut, 2s), 40},
        {SlowDue{}, nothing(), 61}}},
      {"the first load's process ending while the message shows",
       {{Started{}, check_slow_after(30s)},
        {SlowDue{}, message(LoadFailure::SlowFirstLoad, false), 30},
        {ProcessEnd{}, loads(), 31},
        {ProcessEnd{}, without_message(page_without_retry(LoadFailure::PageCrashed)), 32}}},
  });
  // The threshold is the caller's.
  Machine quick(3s);
  // The threshold given to the constructor is what Started arms, here 3s instead of 30s.
  EXPECT_EQ(quick.feed(Started{}), check_slow_after(3s));
}

// Calls the machine directly with no clock steps; retry_due between failures marks each retry as
// taken.
TEST(LoadRecovery, RetryIntervalDoublesUpToAMinuteAndResetsAfterALoad) {
  Machine m;
  // The delay doubles from 2s up to 32s; the next doubling, 64s, is capped at 60s, and it stays
  // there.
  const std::vector<std::chrono::milliseconds> expected = {2s, 4s, 8s, 16s, 32s, 60s, 60s};
  for (auto delay : expected) {
    EXPECT_EQ(m.machine.load_failed(LoadFailure::HostUnreachable).retry_after, delay);
    m.machine.retry_due();
  }
  m.machine.committed(200);
  // A successful commit resets the schedule, so the next failure starts again at 2s.
  EXPECT_EQ(m.machine.load_failed(LoadFailure::HostUnreachable).retry_after, 2s);
}

// The three process failures expect the button "Reload" and all others "Try again".
TEST(FailureText, EveryFailureHasPlainWordsAndOneButton) {
  const LoadFailure all[] = {
      LoadFailure::Offline,         LoadFailure::HostUnreachable, LoadFailure::NameNotResolved,
      LoadFailure::TimedOut,        LoadFailure::ServerError,     LoadFailure::ProxyRefused,
      LoadFailure::Certificate,     LoadFailure::PageCrashed,     LoadFailure::PageUnresponsive,
      LoadFailure::PageKeepsEnding, LoadFailure::SlowFirstLoad,   LoadFailure::Other};
  for (LoadFailure failure : all) {
    const FailureText text = describe_failure(failure);
    EXPECT_FALSE(text.title.empty());
    EXPECT_FALSE(text.reason.empty());
    const bool process = failure == LoadFailure::PageCrashed ||
                         failure == LoadFailure::PageUnresponsive ||
                         failure == LoadFailure::PageKeepsEnding;
    EXPECT_EQ(text.button, process ? "Reload" : "Try again") << text.title;
    // With the third argument true, the reason must begin with the plain reason and add wording
    // containing "by itself".
    EXPECT_EQ(describe_failure(failure, 0, true).reason.find(text.reason), 0u);
    EXPECT_NE(describe_failure(failure, 0, true).reason.find("by itself"), std::string::npos);
  }
  // A nonzero status appears as "error N" in the reason; with status 0 the word "error" must not
  // appear at all.
  EXPECT_NE(describe_failure(LoadFailure::ServerError, 503).reason.find("error 503"),
            std::string::npos);
  EXPECT_EQ(describe_failure(LoadFailure::ServerError).reason.find("error"), std::string::npos);
  EXPECT_NE(describe_failure(LoadFailure::ProxyRefused, 502).reason.find("proxy server"),
            std::string::npos);
  EXPECT_NE(describe_failure(LoadFailure::ProxyRefused, 502).reason.find("error 502"),
            std::string::npos);
  EXPECT_NE(describe_failure(LoadFailure::SlowFirstLoad).reason.find("Still trying"),
            std::string::npos);
}

// The title, reason and button are HTML-escaped, the apostrophe included as &#39;; the literal
// {{reason}} inside the title stays as escaped text and is not filled in again. The second
// argument is raw icon bytes that end up base64-encoded in the image's data URL.
TEST(RecoveryPage, FillsTheTemplateWithEscapedWords) {
  const FailureText text{"Can't <b>reach</b> {{reason}}", "A & B \"quoted\"", "Try again"};
  const std::string html = zentario::host::render_recovery_page(text, "\x89PNG");
  EXPECT_NE(html.find("Can&#39;t &lt;b&gt;reach&lt;/b&gt; {{reason}}"), std::string::npos);
  EXPECT_NE(html.find("A &amp; B &quot;quoted&quot;"), std::string::npos);
  EXPECT_NE(html.find(">Try again</button>"), std::string::npos);
  EXPECT_NE(html.find("src=\"data:image/png;base64,iVBORw==\""), std::string::npos);
  // The button navigates to the recovery scheme URL that is_recovery_action accepts.
  EXPECT_NE(html.find("location.href = 'zentario-recovery:try-again'"), std::string::npos);
  EXPECT_NE(html.find("ZENTARIO AI"), std::string::npos);
  // The page may make no request: its policy allows images from data: only.
  EXPECT_NE(html.find("default-src 'none'"), std::string::npos);
}

// Without an icon argument the page carries the program's PNG icon, and no {{ placeholder may
// remain after filling.
TEST(RecoveryPage, CarriesTheProgramIcon) {
  const std::string html =
      zentario::host::render_recovery_page(describe_failure(LoadFailure::Other));
  EXPECT_NE(html.find("data:image/png;base64,iVBORw0KGgo"), std::string::npos);
  EXPECT_EQ(html.find("{{"), std::string::npos);
  EXPECT_TRUE(zentario::host::is_recovery_action("zentario-recovery:try-again"));
  // The match is exact: a URL that only starts with the action is rejected.
  EXPECT_FALSE(zentario::host::is_recovery_action("zentario-recovery:try-again2"));
}

// Padding: one input byte gives two characters and "==", two bytes give three characters and "=",
// and three bytes give four characters with none.
TEST(DataUrl, Base64OfTheRfcVectors) {
  const std::pair<std::string, std::string> cases[] = {
      {"", ""},
      {"f", "Zg=="},
      {"fo", "Zm8="},
      {"foo", "Zm9v"},
      {"foob", "Zm9vYg=="},
      {"fooba", "Zm9vYmE="},
      {"foobar", "Zm9vYmFy"},
      {std::string("\xff\xfe\x00", 3), "//4A"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(zentario::host::base64_encode(in), out) << in;
  EXPECT_EQ(zentario::host::data_url("image/png", "foo"), "data:image/png;base64,Zm9v");
}

}  // namespace
