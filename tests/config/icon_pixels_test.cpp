/*
 * Table-driven check of icon_bitmap_to_rgba, which turns a BGRA colour bitmap into RGBA bytes by
 * swapping the first and third byte of each pixel. It fetches a mask through a callback only when
 * every alpha byte is zero. Each case also says whether that callback must run, and a nullopt
 * result means the input is refused.
 */
#include <gtest/gtest.h>

#include "config/default_window_icon.h"

namespace zentario::config {
namespace {

using Bytes = std::vector<std::uint8_t>;

// mask is what the callback hands back, mask_read whether the conversion must call it, and rgba
// the expected output.
struct Case {
  const char* name;
  Bytes colour_bgra;
  std::optional<Bytes> mask;
  bool mask_read;
  std::optional<Bytes> rgba;
};

TEST(IconBitmapToRgba, TakesAlphaFromTheMaskOnlyWhenEveryAlphaIsZero) {
  // In the third case each mask pixel's first byte decides its alpha: 0 gives 255, while 0xff and
  // even 0x01 give 0.
  const Case cases[] = {
      {"own alpha kept, channels swapped",
       {0x10, 0x20, 0x30, 0xff, 0x40, 0x50, 0x60, 0x80},
       Bytes{0xff, 0xff, 0xff, 0, 0xff, 0xff, 0xff, 0},
       false,
       Bytes{0x30, 0x20, 0x10, 0xff, 0x60, 0x50, 0x40, 0x80}},
      {"one non-zero alpha keeps every pixel's own alpha, zeros included",
       {1, 2, 3, 0, 4, 5, 6, 1},
       Bytes{0, 0, 0, 0, 0, 0, 0, 0},
       false,
       Bytes{3, 2, 1, 0, 6, 5, 4, 1}},
      {"all alpha zero: black mask pixels opaque, others transparent",
       {1, 2, 3, 0, 4, 5, 6, 0, 7, 8, 9, 0},
       Bytes{0, 0, 0, 0, 0xff, 0xff, 0xff, 0, 0x01, 0, 0, 0},
       true,
       Bytes{3, 2, 1, 255, 6, 5, 4, 0, 9, 8, 7, 0}},
      {"only the mask's first byte counts",
       {1, 2, 3, 0},
       Bytes{0, 0xff, 0xff, 0xff},
       true,
       Bytes{3, 2, 1, 255}},
      {"all alpha zero and no mask readable", {1, 2, 3, 0}, std::nullopt, true, std::nullopt},
      {"mask of another size", {1, 2, 3, 0}, Bytes{0, 0, 0, 0, 0, 0, 0, 0}, true, std::nullopt},
      {"colour bitmap not whole pixels", {1, 2, 3, 4, 5}, Bytes{}, false, std::nullopt},
      {"empty image", {}, std::nullopt, false, Bytes{}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    bool mask_read = false;
    // The lambda captures by reference, so the flag records whether the mask was asked for.
    const auto rgba = icon_bitmap_to_rgba(c.colour_bgra, [&] {
      mask_read = true;
      return c.mask;
    });
    EXPECT_EQ(rgba, c.rgba);
    EXPECT_EQ(mask_read, c.mask_read);
  }
}

}  // namespace
}  // namespace zentario::config
