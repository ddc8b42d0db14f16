/*
 * Tests fatal_message against a table: each failure kind has its own prefix, and the description
 * follows it with line breaks turned into spaces.
 */
#include <gtest/gtest.h>

#include "base/fatal.h"

namespace zentario {
namespace {

struct Case {
  FatalFailure failure;
  const char* description;
  const char* message;
};

TEST(FatalMessage, IsTheFailuresTextAndOneLine) {
  // Each '\r' and '\n' becomes one space, so a trailing "\r\n" leaves two spaces. An empty
  // description still yields the prefix.
  const Case cases[] = {
      {FatalFailure::Build, "no display", "ZENTARIO AI could not start: no display"},
      {FatalFailure::Setup, "a window with label `main` already exists",
       "Failed to setup app: a window with label `main` already exists"},
      {FatalFailure::ConfigurationThread, "Resource temporarily unavailable",
       "unable to create thread with 8MiB stack: Resource temporarily unavailable"},
      {FatalFailure::Setup, "engine failed:\nline two\r\n",
       "Failed to setup app: engine failed: line two  "},
      {FatalFailure::Build, "", "ZENTARIO AI could not start: "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    EXPECT_EQ(fatal_message(c.failure, c.description), c.message);
  }
}

}  // namespace
}  // namespace zentario
