// The one placeholder filler of every page script.
#include <gtest/gtest.h>

#include "base/placeholder.h"

namespace zentario {
namespace {

TEST(Placeholder, ReplacesEveryOccurrenceOnce) {
  struct Case {
    const char* text;
    const char* placeholder;
    const char* value;
    const char* filled;
  };
  const Case cases[] = {
      {"a X b X", "X", "XX", "a XX b XX"},  // values are not searched again
      {"none", "X", "y", "none"},          {"__NAME__", "__NAME__", "", ""},
      {"__A____A__", "__A__", "1", "11"},  {"x", "", "y", "x"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(fill_placeholder(c.text, c.placeholder, c.value), c.filled) << c.text;
  }
}

}  // namespace
}  // namespace zentario
