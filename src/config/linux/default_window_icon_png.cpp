// Linux: the default window icon is the application icon compiled into the
// program (icons/128x128.png), decoded with gdk-pixbuf.
#include <gdk-pixbuf/gdk-pixbuf.h>

#include <memory>

#include "base/linux/glib_ptr.h"
#include "config/default_window_icon.h"
#include "zentario_config_embedded.h"

namespace zentario::config {

std::optional<DefaultWindowIcon> load_default_window_icon() {
  const auto& png = embedded::application_icon_png;
  // The destroy function is null, so the stream reads the embedded bytes in place and never frees
  // them.
  glib::ObjectPtr<GInputStream> stream(
      g_memory_input_stream_new_from_data(png.data(), static_cast<gssize>(png.size()), nullptr));
  glib::ObjectPtr<GdkPixbuf> decoded(gdk_pixbuf_new_from_stream(stream.get(), nullptr, nullptr));
  // A PNG that fails to decode yields no icon rather than an error; the error out-parameter is not
  // collected.
  if (!decoded) return std::nullopt;
  // Always four channels, so every row reads the same way.
  glib::ObjectPtr<GdkPixbuf> pixbuf(gdk_pixbuf_add_alpha(decoded.get(), FALSE, 0, 0, 0));
  // Only 8-bit samples are accepted, so each pixel is exactly four bytes.
  if (!pixbuf || gdk_pixbuf_get_bits_per_sample(pixbuf.get()) != 8) return std::nullopt;

  const int width = gdk_pixbuf_get_width(pixbuf.get());
  const int height = gdk_pixbuf_get_height(pixbuf.get());
  // Rows may be padded, so the stride can exceed width * 4.
  const int stride = gdk_pixbuf_get_rowstride(pixbuf.get());
  const guint8* pixels = gdk_pixbuf_read_pixels(pixbuf.get());
  DefaultWindowIcon icon;
  icon.width = static_cast<std::uint32_t>(width);
  icon.height = static_cast<std::uint32_t>(height);
  icon.rgba.reserve(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
  for (int row = 0; row < height; ++row) {
    const guint8* line = pixels + static_cast<std::ptrdiff_t>(row) * stride;
    // Copies only width * 4 bytes of each row, dropping any padding; a row 128 pixels wide gives
    // 512 bytes, so rgba ends up packed from top to bottom.
    icon.rgba.insert(icon.rgba.end(), line, line + static_cast<std::ptrdiff_t>(width) * 4);
  }
  return icon;
}

}  // namespace zentario::config
