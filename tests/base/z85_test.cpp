/*
 * Checks Z85 encoding, which turns each group of four bytes into five digits of an 85-character
 * alphabet and refuses any input whose length is not a multiple of four. It also checks that the
 * alphabet has exactly 85 digits and none repeats.
 */
#include "base/z85.h"

#include <gtest/gtest.h>

#include <vector>

namespace zentario {
namespace {

struct Case {
  std::vector<std::uint8_t> bytes;
  std::optional<std::string> text;
};

TEST(Z85, EncodesGroupsOfFourBytes) {
  const Case cases[] = {
      {{0x86, 0x4F, 0xD2, 0x6F, 0xB5, 0x59, 0xF7, 0x5B}, "HelloWorld"},  // ZeroMQ RFC 32
      {{}, ""},
      {{0, 0, 0, 0}, "00000"},
      {{0xff, 0xff, 0xff, 0xff}, "%nSc0"},  // the largest group
      {{0, 0, 0, 84}, "0000#"},             // the last digit of the alphabet
      {{0, 0, 0, 85}, "00010"},
      {{1, 2, 3}, std::nullopt},  // no padding in Z85
      {{1, 2, 3, 4, 5}, std::nullopt},
  };
  // The trace prints the input bytes, so a failing case shows which input produced the wrong text.
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.bytes));
    EXPECT_EQ(z85_encode(c.bytes), c.text);
  }
}

TEST(Z85, AlphabetHas85DistinctDigits) {
  ASSERT_EQ(kZ85Alphabet.size(), 85u);
  for (std::size_t i = 0; i < kZ85Alphabet.size(); ++i) {
    // find returns the first position of a digit, so it equals i only when no earlier digit is the
    // same.
    EXPECT_EQ(kZ85Alphabet.find(kZ85Alphabet[i]), i) << "digit " << i << " repeats";
  }
}

}  // namespace
}  // namespace zentario
