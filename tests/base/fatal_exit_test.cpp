#include <gtest/gtest.h>

#include "base/fatal.h"

namespace zentario {
namespace {

// The process ends abnormally (abort on Linux, fail-fast on Windows) right
// after writing exactly the one diagnostic line.
TEST(FatalExitDeathTest, WritesOneLineAndEndsAbnormally) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(fatal_exit(fatal_message(FatalFailure::Setup, "engine\nmissing")),
               "^Failed to setup app: engine missing\n$");
}

TEST(FatalExitDeathTest, EndsAbnormallyEvenWithAnExitHandler) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(
      {
        std::atexit([] { std::_Exit(0); });  // a clean exit path must not be taken
        fatal_exit("ZENTARIO AI could not start: boom");
      },
      "ZENTARIO AI could not start: boom");
}

}  // namespace
}  // namespace zentario
