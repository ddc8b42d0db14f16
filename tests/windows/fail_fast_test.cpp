#include <gtest/gtest.h>

#include "child_process.h"

namespace zentario {
namespace {

// A Windows parent sees the fail-fast status, not an exit code that an
// exception filter or exit handler could have chosen, and the one line before
// it (standard error is a text stream, so the line ends in CR LF).
TEST(FailFast, EndsWithStackBufferOverrunAfterOneDiagnosticLine) {
  const auto child = testing::run_child(FATAL_CHILD);
  EXPECT_EQ(child.exit_status, 0xC0000409u);
  EXPECT_EQ(child.output,
            "Failed to setup app: Could not find the webview runtime,  make sure\r\n");
}

}  // namespace
}  // namespace zentario
