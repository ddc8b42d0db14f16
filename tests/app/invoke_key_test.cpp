/*
 * Checks that make_invoke_key returns kInvokeKeyLength characters, all from the Z85 alphabet, and
 * that two calls give different keys.
 */
#include "app/invoke_key.h"

#include <gtest/gtest.h>

#include "base/z85.h"

namespace zentario {
namespace {

TEST(InvokeKey, IsTwentyZ85Characters) {
  const auto key = make_invoke_key();
  ASSERT_TRUE(key.ok()) << key.error();
  ASSERT_EQ(key->size(), kInvokeKeyLength);
  for (char c : *key) EXPECT_NE(kZ85Alphabet.find(c), std::string_view::npos) << "'" << c << "'";
}

TEST(InvokeKey, DiffersFromOneStartToTheNext) {
  const auto first = make_invoke_key();
  const auto second = make_invoke_key();
  ASSERT_TRUE(first.ok() && second.ok());
  EXPECT_NE(*first, *second);
}

}  // namespace
}  // namespace zentario
