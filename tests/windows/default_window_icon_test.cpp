#include <windows.h>

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <type_traits>
#include <vector>

#include "config/default_window_icon.h"
#include "config/windows/icon_pixels.h"

namespace zentario::config {
namespace {

using Pixels = std::vector<std::uint8_t>;

TEST(DefaultWindowIcon, IsTheProgramIconAtTheSystemIconSize) {
  const auto icon = load_default_window_icon();
  ASSERT_TRUE(icon.has_value());
  ASSERT_EQ(GetSystemMetrics(SM_CXICON), 32);  // Wine's value; the reference is 32 px
  ASSERT_EQ(icon->width, 32u);
  ASSERT_EQ(icon->height, 32u);
  std::ifstream file(REFERENCE_RGBA, std::ios::binary);
  const Pixels reference{std::istreambuf_iterator<char>(file), {}};
  ASSERT_EQ(icon->rgba.size(), reference.size());
  for (std::size_t i = 0; i < reference.size(); i += 4) {
    const auto x = i / 4 % 32;
    const auto y = i / 4 / 32;
    EXPECT_EQ(icon->rgba[i + 3], reference[i + 3]) << "alpha at " << x << "," << y;
    if (reference[i + 3] == 0) continue;  // colour of invisible pixels is free
    for (std::size_t c = 0; c < 3; ++c) {
      EXPECT_EQ(icon->rgba[i + c], reference[i + c]) << "channel " << c << " at " << x << "," << y;
    }
  }
}

struct BitmapDeleter {
  void operator()(HBITMAP bitmap) const { DeleteObject(bitmap); }
};
using Bitmap = std::unique_ptr<std::remove_pointer_t<HBITMAP>, BitmapDeleter>;
struct IconDeleter {
  void operator()(HICON icon) const { DestroyIcon(icon); }
};
using Icon = std::unique_ptr<std::remove_pointer_t<HICON>, IconDeleter>;

// A 2 x 2 colour icon made from blue-green-red-alpha pixels (rows top to
// bottom) and a mask (1 = transparent), as an icon drawn without alpha has.
Icon make_icon(const Pixels& bgra, const std::uint8_t mask_rows[2]) {
  BITMAPV5HEADER header{};
  header.bV5Size = sizeof header;
  header.bV5Width = 2;
  header.bV5Height = -2;
  header.bV5Planes = 1;
  header.bV5BitCount = 32;
  header.bV5Compression = BI_RGB;
  void* bits = nullptr;
  HDC screen = GetDC(nullptr);
  Bitmap colour(CreateDIBSection(screen, reinterpret_cast<BITMAPINFO*>(&header), DIB_RGB_COLORS,
                                 &bits, nullptr, 0));
  ReleaseDC(nullptr, screen);
  if (!colour) return nullptr;
  std::copy(bgra.begin(), bgra.end(), static_cast<std::uint8_t*>(bits));
  // Monochrome rows are padded to 16 bits; the top bits are the left pixels.
  const std::uint16_t mask_bits[2] = {static_cast<std::uint16_t>(mask_rows[0] << 6),
                                      static_cast<std::uint16_t>(mask_rows[1] << 6)};
  Bitmap mask(CreateBitmap(2, 2, 1, 1, mask_bits));
  ICONINFO parts{TRUE, 0, 0, mask.get(), colour.get()};
  return Icon(CreateIconIndirect(&parts));  // copies both bitmaps
}

struct Case {
  const char* name;
  Pixels bgra;
  std::uint8_t mask_rows[2];  // two bits per row: left pixel first
  Pixels expected_rgba;
};

TEST(IconToRgba, TakesAlphaFromTheMaskOnlyWhenNoPixelHasAny) {
  const Case cases[] = {
      {"all alpha zero: black mask bits are opaque",
       {10, 20, 30, 0, 40, 50, 60, 0, 70, 80, 90, 0, 1, 2, 3, 0},
       {0b01, 0b10},
       {30, 20, 10, 255, 60, 50, 40, 0, 90, 80, 70, 0, 3, 2, 1, 255}},
      {"one pixel with alpha: every pixel keeps its own",
       {10, 20, 30, 0, 40, 50, 60, 128, 70, 80, 90, 0, 1, 2, 3, 0},
       {0b11, 0b11},
       {30, 20, 10, 0, 60, 50, 40, 128, 90, 80, 70, 0, 3, 2, 1, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto icon = make_icon(c.bgra, c.mask_rows);
    ASSERT_TRUE(icon);
    const auto pixels = icon_to_rgba(icon.get(), 2, 2);
    ASSERT_TRUE(pixels.has_value());
    EXPECT_EQ(pixels->width, 2u);
    EXPECT_EQ(pixels->height, 2u);
    // Wine premultiplies nothing and keeps colour under alpha 0 as given.
    EXPECT_EQ(pixels->rgba, c.expected_rgba);
  }
}

TEST(IconToRgba, RefusesMonochromeIcons) {
  // A monochrome icon has no colour bitmap: AND mask over XOR mask, twice as tall.
  const std::uint16_t bits[4] = {0, 0, 0xFFFF, 0xFFFF};
  Bitmap mask(CreateBitmap(2, 4, 1, 1, bits));
  ICONINFO parts{TRUE, 0, 0, mask.get(), nullptr};
  const Icon icon(CreateIconIndirect(&parts));
  ASSERT_TRUE(icon);
  EXPECT_FALSE(icon_to_rgba(icon.get(), 2, 2).has_value());
}

}  // namespace
}  // namespace zentario::config
