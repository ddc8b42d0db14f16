#include "host/load_recovery.h"

#include <gtest/gtest.h>

#include <chrono>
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

// One event fed to the machine; times are seconds after an arbitrary start.
struct Fail {
  LoadFailure failure;
};
struct Commit {
  int status;
};
struct RetryDue {};
struct NetworkBack {};
struct TryAgain {};
struct ProcessEnd {
  int at_seconds;
  bool hung = false;
};
using Event = std::variant<Fail, Commit, RetryDue, NetworkBack, TryAgain, ProcessEnd>;

RecoveryStep feed(LoadRecovery& machine, const Event& event) {
  const auto start = LoadRecovery::Clock::time_point{} + 1000h;
  return std::visit(
      [&](const auto& e) -> RecoveryStep {
        using E = std::decay_t<decltype(e)>;
        if constexpr (std::is_same_v<E, Fail>) return machine.load_failed(e.failure);
        if constexpr (std::is_same_v<E, Commit>) return machine.committed(e.status);
        if constexpr (std::is_same_v<E, RetryDue>) return machine.retry_due();
        if constexpr (std::is_same_v<E, NetworkBack>) return machine.network_available();
        if constexpr (std::is_same_v<E, TryAgain>) return machine.try_again();
        if constexpr (std::is_same_v<E, ProcessEnd>)
          return machine.process_ended(start + std::chrono::seconds(e.at_seconds), e.hung);
      },
      event);
}

RecoveryStep nothing() { return {}; }
RecoveryStep loads() {
  RecoveryStep step;
  step.load = true;
  return step;
}
RecoveryStep settles() {
  RecoveryStep step;
  step.cancel_retry = true;
  return step;
}
RecoveryStep reloads_now() {
  RecoveryStep step = settles();
  step.load = true;
  return step;
}
RecoveryStep page_without_retry(LoadFailure failure) {
  RecoveryStep step = settles();
  step.show_page = failure;
  return step;
}
RecoveryStep page(LoadFailure failure, std::chrono::milliseconds retry, int status = 0) {
  RecoveryStep step = page_without_retry(failure);
  step.http_status = status;
  step.retrying = true;
  step.retry_after = retry;
  return step;
}
// The built-in page shown again as it was, its timer left running.
RecoveryStep page_again(LoadFailure failure) {
  RecoveryStep step;
  step.show_page = failure;
  step.retrying = true;
  return step;
}

struct Case {
  const char* name;
  std::vector<std::pair<Event, RecoveryStep>> steps;
};

TEST(LoadRecovery, AnswersEachEventOfAScenario) {
  const Case cases[] = {
      {"server down at start, back later: page, retries, application",
       {{Fail{LoadFailure::HostUnreachable}, page(LoadFailure::HostUnreachable, 2s)},
        {RetryDue{}, loads()},
        {Fail{LoadFailure::HostUnreachable}, page(LoadFailure::HostUnreachable, 4s)},
        {RetryDue{}, loads()},
        {Commit{200}, settles()},
        {RetryDue{}, nothing()}}},
      {"the network comes back: loads at once and starts the waiting over",
       {{Fail{LoadFailure::Offline}, page(LoadFailure::Offline, 2s)},
        {RetryDue{}, loads()},
        {Fail{LoadFailure::Offline}, page(LoadFailure::Offline, 4s)},
        {NetworkBack{}, reloads_now()},
        {Fail{LoadFailure::NameNotResolved}, page(LoadFailure::NameNotResolved, 2s)}}},
      {"a network change while the application shows does nothing",
       {{Commit{200}, settles()}, {NetworkBack{}, nothing()}, {TryAgain{}, nothing()}}},
      {"the button loads at once",
       {{Fail{LoadFailure::TimedOut}, page(LoadFailure::TimedOut, 2s)},
        {TryAgain{}, reloads_now()},
        {Commit{200}, settles()}}},
      {"a certificate failure never retries by itself",
       {{Fail{LoadFailure::Certificate}, page_without_retry(LoadFailure::Certificate)},
        {RetryDue{}, loads()},  // a timer armed before still fires once
        {Fail{LoadFailure::Certificate}, page_without_retry(LoadFailure::Certificate)},
        {TryAgain{}, reloads_now()},
        {Fail{LoadFailure::Certificate}, page_without_retry(LoadFailure::Certificate)},
        {NetworkBack{}, reloads_now()}}},
      {"a 5xx first load is a failure, and stays one while retrying",
       {{Commit{503}, page(LoadFailure::ServerError, 2s, 503)},
        {RetryDue{}, loads()},
        {Commit{500}, page(LoadFailure::ServerError, 4s, 500)},
        {RetryDue{}, loads()},
        {Commit{200}, settles()}}},
      {"a 5xx after the application has shown is the server's own page",
       {{Commit{200}, settles()}, {Commit{502}, settles()}, {Commit{404}, settles()}}},
      {"4xx and documents without a status are loads that worked",
       {{Commit{404}, settles()}, {Commit{0}, settles()}}},
      {"a process death is reloaded once; a second within a minute shows the page",
       {{Commit{200}, settles()},
        {ProcessEnd{0}, loads()},
        {Commit{200}, settles()},
        {ProcessEnd{59}, page_without_retry(LoadFailure::PageCrashed)},
        {RetryDue{}, loads()},
        {NetworkBack{}, nothing()},
        {TryAgain{}, reloads_now()},
        {Commit{200}, settles()}}},
      {"deaths a minute or more apart are each reloaded",
       {{Commit{200}, settles()},
        {ProcessEnd{0}, loads()},
        {ProcessEnd{60}, loads()},
        {ProcessEnd{200}, loads()}}},
      {"a hang counts like a death and is named as one",
       {{Commit{200}, settles()},
        {ProcessEnd{0, true}, loads()},
        {ProcessEnd{10, true}, page_without_retry(LoadFailure::PageUnresponsive)}}},
      {"the built-in page's own process ending shows the page again, timer kept",
       {{Fail{LoadFailure::HostUnreachable}, page(LoadFailure::HostUnreachable, 2s)},
        {ProcessEnd{0}, page_again(LoadFailure::HostUnreachable)},
        {RetryDue{}, loads()}}},
  };
  for (const auto& c : cases) {
    LoadRecovery machine;
    int index = 0;
    for (const auto& [event, expected] : c.steps) {
      const RecoveryStep got = feed(machine, event);
      EXPECT_EQ(got, expected) << c.name << ", step " << index;
      ++index;
    }
  }
}

TEST(LoadRecovery, RetryIntervalDoublesUpToAMinuteAndResetsAfterALoad) {
  LoadRecovery machine;
  const std::vector<std::chrono::milliseconds> expected = {2s, 4s, 8s, 16s, 32s, 60s, 60s};
  for (auto delay : expected) {
    EXPECT_EQ(machine.load_failed(LoadFailure::HostUnreachable).retry_after, delay);
    machine.retry_due();
  }
  machine.committed(200);
  EXPECT_EQ(machine.load_failed(LoadFailure::HostUnreachable).retry_after, 2s);
}

TEST(FailureText, EveryFailureHasPlainWordsAndOneButton) {
  const LoadFailure all[] = {
      LoadFailure::Offline,     LoadFailure::HostUnreachable,  LoadFailure::NameNotResolved,
      LoadFailure::TimedOut,    LoadFailure::ServerError,      LoadFailure::Certificate,
      LoadFailure::PageCrashed, LoadFailure::PageUnresponsive, LoadFailure::Other};
  for (LoadFailure failure : all) {
    const FailureText text = describe_failure(failure);
    EXPECT_FALSE(text.title.empty());
    EXPECT_FALSE(text.reason.empty());
    const bool process =
        failure == LoadFailure::PageCrashed || failure == LoadFailure::PageUnresponsive;
    EXPECT_EQ(text.button, process ? "Reload" : "Try again") << text.title;
    EXPECT_EQ(describe_failure(failure, 0, true).reason.find(text.reason), 0u);
    EXPECT_NE(describe_failure(failure, 0, true).reason.find("by itself"), std::string::npos);
  }
  EXPECT_NE(describe_failure(LoadFailure::ServerError, 503).reason.find("error 503"),
            std::string::npos);
  EXPECT_EQ(describe_failure(LoadFailure::ServerError).reason.find("error"), std::string::npos);
}

TEST(RecoveryPage, FillsTheTemplateWithEscapedWords) {
  const FailureText text{"Can't <b>reach</b> {{reason}}", "A & B \"quoted\"", "Try again"};
  const std::string html = zentario::host::render_recovery_page(text, "\x89PNG");
  EXPECT_NE(html.find("Can&#39;t &lt;b&gt;reach&lt;/b&gt; {{reason}}"), std::string::npos);
  EXPECT_NE(html.find("A &amp; B &quot;quoted&quot;"), std::string::npos);
  EXPECT_NE(html.find(">Try again</button>"), std::string::npos);
  EXPECT_NE(html.find("src=\"data:image/png;base64,iVBORw==\""), std::string::npos);
  EXPECT_NE(html.find("location.href = 'zentario-recovery:try-again'"), std::string::npos);
  EXPECT_NE(html.find("ZENTARIO AI"), std::string::npos);
  // The page may make no request: its policy allows images from data: only.
  EXPECT_NE(html.find("default-src 'none'"), std::string::npos);
}

TEST(RecoveryPage, CarriesTheProgramIcon) {
  const std::string html =
      zentario::host::render_recovery_page(describe_failure(LoadFailure::Other));
  EXPECT_NE(html.find("data:image/png;base64,iVBORw0KGgo"), std::string::npos);
  EXPECT_EQ(html.find("{{"), std::string::npos);
  EXPECT_TRUE(zentario::host::is_recovery_action("zentario-recovery:try-again"));
  EXPECT_FALSE(zentario::host::is_recovery_action("zentario-recovery:try-again2"));
}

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
