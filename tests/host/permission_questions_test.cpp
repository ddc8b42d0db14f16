#include "host/permission_questions.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using zentario::host::PermissionQuestions;
using Join = PermissionQuestions::Join;

constexpr char kApp[] = "https://app.example";

// The application page and its frames asking for the same thing while the
// user is being asked: one question, every request takes its answer.
TEST(PermissionQuestions, LaterRequestsWaitForTheQuestionUnderWayAndTakeItsAnswer) {
  PermissionQuestions questions;
  std::vector<std::string> replies;
  const auto reply_as = [&](std::string who) {
    return [&replies, who](bool allowed) { replies.push_back(who + (allowed ? "+" : "-")); };
  };
  EXPECT_EQ(questions.join(kApp, "location", reply_as("page")), Join::Ask);
  for (const char* frame : {"frame1", "frame2", "frame3"})
    EXPECT_EQ(questions.join(kApp, "location", reply_as(frame)), Join::Wait);
  // Another capability or origin is a question of its own.
  EXPECT_EQ(questions.join(kApp, "camera", reply_as("camera")), Join::Ask);
  EXPECT_EQ(questions.join("https://other.example", "location", reply_as("other")), Join::Ask);
  EXPECT_TRUE(replies.empty());

  questions.answer(kApp, "location", true);
  EXPECT_EQ(replies, (std::vector<std::string>{"page+", "frame1+", "frame2+", "frame3+"}));
  questions.answer(kApp, "camera", false);
  EXPECT_EQ(replies.back(), "camera-");
  EXPECT_EQ(questions.size(), 1u);

  // Once answered, the question is over: the next request starts a new one
  // (where the answer was not remembered), and a stray answer reaches nobody.
  questions.answer(kApp, "location", false);
  EXPECT_EQ(replies.size(), 5u);
  EXPECT_EQ(questions.join(kApp, "location", reply_as("again")), Join::Ask);
}

TEST(PermissionQuestions, AReplyMayStartTheNextQuestionForTheSamePair) {
  PermissionQuestions questions;
  int asked_again = 0;
  questions.join(kApp, "location", [&](bool) {
    if (questions.join(kApp, "location", [](bool) {}) == Join::Ask) ++asked_again;
  });
  questions.answer(kApp, "location", false);
  EXPECT_EQ(asked_again, 1);
  EXPECT_EQ(questions.size(), 1u);
}

TEST(PermissionQuestions, APageAskingWithoutEndIsDeniedPastTheBound) {
  PermissionQuestions questions;
  int allowed = 0;
  int denied = 0;
  const auto count = [&](bool yes) { ++(yes ? allowed : denied); };
  for (std::size_t i = 0; i < PermissionQuestions::kMaxWaiting; ++i)
    ASSERT_NE(questions.join(kApp, "location", count), Join::Refused);
  EXPECT_EQ(questions.join(kApp, "location", count), Join::Refused);
  EXPECT_EQ(denied, 1);
  questions.answer(kApp, "location", true);
  EXPECT_EQ(allowed, static_cast<int>(PermissionQuestions::kMaxWaiting));
}

}  // namespace
