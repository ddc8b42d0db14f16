// The system's image decoder as the window shell uses it: straight RGBA rows
// top to bottom, and an error for bytes that are no image.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "shell/image.h"

namespace zentario::shell {
namespace {

using ::testing::ElementsAreArray;

// A 2 x 2 RGBA PNG: red, half-transparent green / fully transparent blue, dark grey.
constexpr std::uint8_t kPng[] = {
    0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48, 0x44, 0x52,
    0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x02, 0x08, 0x06, 0x00, 0x00, 0x00, 0x72, 0xb6, 0x0d,
    0x24, 0x00, 0x00, 0x00, 0x16, 0x49, 0x44, 0x41, 0x54, 0x78, 0x9c, 0x63, 0xf8, 0xcf, 0xc0, 0xf0,
    0x1f, 0x08, 0x1b, 0x18, 0x40, 0x34, 0x97, 0x88, 0xdc, 0x7f, 0x00, 0x37, 0x80, 0x05, 0xb8, 0x8a,
    0xad, 0xee, 0x22, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82};

TEST(ImageDecoder, GivesStraightRgbaRowsTopToBottom) {
  const auto image =
      decode_image(std::string_view(reinterpret_cast<const char*>(kPng), sizeof kPng));
  ASSERT_TRUE(image) << image.error();
  EXPECT_EQ(image->width, 2u);
  EXPECT_EQ(image->height, 2u);
  const std::vector<std::uint8_t> expected = {255, 0, 0,   255, 0,  255, 0,  128,
                                              0,   0, 255, 0,   10, 20,  30, 255};
  EXPECT_THAT(image->rgba, ElementsAreArray(expected));
}

TEST(ImageDecoder, RefusesBytesThatAreNoImage) {
  const std::string truncated(reinterpret_cast<const char*>(kPng), 40);
  for (const std::string& bytes : {std::string(), std::string("not an image at all"), truncated}) {
    const auto image = decode_image(bytes);
    ASSERT_FALSE(image) << bytes.size() << " bytes";
    EXPECT_FALSE(image.error().empty()) << bytes.size() << " bytes";
  }
}

}  // namespace
}  // namespace zentario::shell
