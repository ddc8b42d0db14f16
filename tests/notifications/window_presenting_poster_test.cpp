// A click on a notification brings the window forward before it goes on.
#include "notifications/window_presenting_poster.h"

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace zentario::notifications {
namespace {

// Holds the work posted to the "user-interface thread" until the test runs it.
class HeldDispatcher final : public host::UiDispatcher {
 public:
  void post(std::function<void()> work) override { posted.push_back(std::move(work)); }
  void run_all() {
    while (!posted.empty()) {
      auto work = std::move(posted.front());
      posted.pop_front();
      work();
    }
  }
  std::deque<std::function<void()>> posted;
};

// Answers each toast with the outcome it was told to.
class AnsweringPoster final : public ToastPoster {
 public:
  explicit AnsweringPoster(ToastOutcome answer) : answer_(std::move(answer)) {}
  Expected<void> post(ToastRequest, ToastOutcomeHandler done) override {
    done(answer_);
    return {};
  }

 private:
  ToastOutcome answer_;
};

TEST(WindowPresentingPoster, AClickPresentsTheWindowWithItsTokenThenGoesOn) {
  struct Case {
    const char* label;
    ToastOutcome outcome;
    std::vector<std::string> expected;  // in order, once the UI thread ran
  };
  using Kind = ToastOutcome::Kind;
  const std::vector<Case> cases = {
      {"a click with the server's token",
       {Kind::Activated, "", {}, "token-1"},
       {"present token-1", "done activated "}},
      {"a button without a token",
       {Kind::Activated, "reply", {}},
       {"present ", "done activated reply"}},
      {"dismissed", {Kind::Dismissed, {}, {}}, {"done other"}},
      {"shown", {Kind::Shown, {}, {}}, {"done other"}},
      {"failed", {Kind::Failed, {}, "refused"}, {"done other"}},
  };
  for (const Case& test_case : cases) {
    HeldDispatcher ui;
    std::vector<std::string> seen;
    WindowPresentingPoster poster(
        std::make_shared<AnsweringPoster>(test_case.outcome), ui,
        [&](const std::string& token) { seen.push_back("present " + token); });
    ASSERT_TRUE(poster.post(ToastRequest{}, [&](ToastOutcome outcome) {
      seen.push_back(outcome.kind == Kind::Activated ? "done activated " + outcome.argument
                                                     : std::string("done other"));
    }));
    // Nothing of a click happens off the user-interface thread.
    if (test_case.outcome.kind == Kind::Activated) {
      EXPECT_TRUE(seen.empty()) << test_case.label;
      EXPECT_EQ(ui.posted.size(), 1u) << test_case.label;
    }
    ui.run_all();
    EXPECT_EQ(seen, test_case.expected) << test_case.label;
  }
}

}  // namespace
}  // namespace zentario::notifications
