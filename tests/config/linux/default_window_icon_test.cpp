#include <gtest/gtest.h>

#include "config/default_window_icon.h"

namespace zentario::config {
namespace {

// The compiled-in application icon decodes to a square RGBA image with real
// transparency (the rounded corners) and opaque pixels (the tile).
TEST(DefaultWindowIcon, IsTheEmbeddedApplicationIcon) {
  const auto icon = load_default_window_icon();
  ASSERT_TRUE(icon.has_value());
  EXPECT_EQ(icon->width, 128u);
  EXPECT_EQ(icon->height, 128u);
  ASSERT_EQ(icon->rgba.size(), std::size_t{128} * 128 * 4);
  EXPECT_EQ(icon->rgba[3], 0) << "top-left corner is transparent";
  const std::size_t centre = (64 * 128 + 64) * 4;
  EXPECT_EQ(icon->rgba[centre + 3], 255) << "centre is opaque";
}

}  // namespace
}  // namespace zentario::config
