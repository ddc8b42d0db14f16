/*
 * Turns an icon handle into a DefaultWindowIcon. GetIconInfo yields the icon's colour and mask
 * bitmaps, and each is read as top-down 32-bit pixels through a temporary memory device context.
 * The colour pixels go to icon_bitmap_to_rgba together with a callback that reads the mask. Every
 * GDI object obtained here is held by a unique_ptr with a matching deleter, so each early return
 * frees it.
 */
#include "config/windows/icon_pixels.h"

#include <memory>
#include <type_traits>
#include <vector>

namespace zentario::config {
namespace {

struct BitmapDeleter {
  void operator()(HBITMAP bitmap) const { DeleteObject(bitmap); }
};
using Bitmap = std::unique_ptr<std::remove_pointer_t<HBITMAP>, BitmapDeleter>;

struct MemoryDcDeleter {
  void operator()(HDC dc) const { DeleteDC(dc); }
};
using MemoryDc = std::unique_ptr<std::remove_pointer_t<HDC>, MemoryDcDeleter>;

// A bitmap as 32-bit pixels, rows top to bottom (the negative height).
std::optional<std::vector<std::uint8_t>> read_bitmap(HBITMAP bitmap, int width, int height) {
  // GetDIBits needs a device context. A memory one with no source device is enough, and it is
  // deleted when `dc` goes out of scope.
  MemoryDc dc(CreateCompatibleDC(nullptr));
  if (!dc) return std::nullopt;
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  // Widened to size_t before multiplying. A 32 x 32 icon gives 32 * 32 * 4 = 4096 bytes, one per
  // channel.
  std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width) * height * 4);
  const int rows = GetDIBits(dc.get(), bitmap, 0, static_cast<UINT>(height), pixels.data(), &info,
                             DIB_RGB_COLORS);
  // GetDIBits returns the number of rows copied. Anything short of the full height, including 0 on
  // failure, counts as unreadable.
  if (rows != height) return std::nullopt;
  return pixels;
}

}  // namespace

std::optional<DefaultWindowIcon> icon_to_rgba(HICON icon, int width, int height) {
  ICONINFO parts{};
  if (!GetIconInfo(icon, &parts)) return std::nullopt;
  // GetIconInfo hands over both bitmaps: they are ours to delete.
  const Bitmap colour(parts.hbmColor);
  // Wrapped before the colour check, so the mask is freed even when that check returns.
  const Bitmap mask(parts.hbmMask);
  if (!colour) return std::nullopt;  // monochrome icons are not supported

  auto colour_pixels = read_bitmap(colour.get(), width, height);
  if (!colour_pixels) return std::nullopt;
  // The mask is read only when the callback is invoked, and the callback gives nullopt when the
  // icon has no mask bitmap.
  auto rgba = icon_bitmap_to_rgba(std::move(*colour_pixels), [&] {
    return mask ? read_bitmap(mask.get(), width, height) : std::nullopt;
  });
  if (!rgba) return std::nullopt;
  return DefaultWindowIcon{static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height),
                           std::move(*rgba)};
}

}  // namespace zentario::config
