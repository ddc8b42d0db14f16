/*
 * Decodes encoded image bytes into straight RGBA through GdkPixbuf's loader. Before the loader
 * allocates pixels, its size-prepared signal lets check_image_size refuse an image from the header
 * alone. The refusal text goes into a local optional, and decode_image reports it in place of the
 * loader's own error. After decoding, the size is checked again, alpha is added where it is
 * missing, and rows are copied without their padding.
 */
#include <gdk-pixbuf/gdk-pixbuf.h>

#include <algorithm>
#include <optional>
#include <string>

#include "base/failure.h"
#include "base/linux/glib_ptr.h"
#include "shell/image.h"
#include "shell/image_limits.h"

namespace zentario::shell {

namespace {

// The loaders announce the size from the header before they allocate; a size
// of 0x0 asked for here makes them stop with an error instead.
void on_size_prepared(GdkPixbufLoader* loader, gint width, gint height, gpointer refused) {
  // Negative sizes are clamped to zero so the unsigned casts cannot wrap.
  auto size = check_image_size(static_cast<std::uint64_t>(std::max(width, 0)),
                               static_cast<std::uint64_t>(std::max(height, 0)));
  if (size) return;
  *static_cast<std::optional<std::string>*>(refused) = size.error();
  gdk_pixbuf_loader_set_size(loader, 0, 0);
}

// No memory even for the check: stop as for an image too large.
void stop_loading(GdkPixbufLoader* loader, gint, gint, gpointer) noexcept {
  gdk_pixbuf_loader_set_size(loader, 0, 0);
}

}  // namespace

Expected<Image> decode_image(std::string_view bytes) {
  // adopt takes over the reference that the new loader comes with.
  glib::ObjectPtr<GdkPixbufLoader> loader = glib::adopt(gdk_pixbuf_loader_new());
  std::optional<std::string> refused;
  // guarded wraps the handler, and stop_loading is passed as its second argument for the case that
  // stop_loading's comment names.
  g_signal_connect(loader.get(), "size-prepared",
                   G_CALLBACK((guarded<on_size_prepared, stop_loading>)), &refused);
  GError* raw_error = nullptr;
  // close runs only after a successful write, and either step may set raw_error.
  const bool written =
      gdk_pixbuf_loader_write(loader.get(), reinterpret_cast<const guchar*>(bytes.data()),
                              bytes.size(), &raw_error) &&
      gdk_pixbuf_loader_close(loader.get(), &raw_error);
  glib::ErrorPtr error(raw_error);
  // When a step failed without setting an error, the loader is closed here so it is not left open.
  // The result of that close is ignored.
  if (!written && !error) gdk_pixbuf_loader_close(loader.get(), nullptr);
  // The refusal is checked first because asking for 0x0 makes the loader fail as well, and the
  // size message says more than the loader's error.
  if (refused) return make_error(*refused);
  if (!written) {
    return make_error(std::string("failed to decode the image: ") +
                      (error ? error->message : "unknown format"));
  }
  GdkPixbuf* pixbuf = gdk_pixbuf_loader_get_pixbuf(loader.get());  // owned by the loader
  if (pixbuf == nullptr) return make_error("failed to decode the image: no pixels");
  // Formats without a size announcement are checked before the copy below.
  if (auto size = check_image_size(static_cast<std::uint64_t>(gdk_pixbuf_get_width(pixbuf)),
                                   static_cast<std::uint64_t>(gdk_pixbuf_get_height(pixbuf)));
      !size) {
    return make_error(size.error());
  }
  // A pixbuf with alpha is shared with a new reference. Otherwise add_alpha makes a new
  // four-channel copy in which every pixel is opaque.
  glib::ObjectPtr<GdkPixbuf> rgba_pixbuf =
      gdk_pixbuf_get_has_alpha(pixbuf) ? glib::retain(pixbuf)
                                       : glib::adopt(gdk_pixbuf_add_alpha(pixbuf, FALSE, 0, 0, 0));
  // With 8 bits a sample and four channels, each pixel is exactly 4 bytes, which the copy below
  // relies on.
  if (!rgba_pixbuf || gdk_pixbuf_get_bits_per_sample(rgba_pixbuf.get()) != 8) {
    return make_error("failed to decode the image: unsupported pixel format");
  }
  Image image;
  // After the size check, each side is at most 16384, so it fits in 32 bits.
  image.width = static_cast<std::uint32_t>(gdk_pixbuf_get_width(rgba_pixbuf.get()));
  image.height = static_cast<std::uint32_t>(gdk_pixbuf_get_height(rgba_pixbuf.get()));
  // A row may be padded past width*4 bytes, so rows are copied one at a time, each without its
  // padding. For a width of 3, 12 bytes are taken from each row whatever the stride is.
  const int stride = gdk_pixbuf_get_rowstride(rgba_pixbuf.get());
  const guchar* pixels = gdk_pixbuf_read_pixels(rgba_pixbuf.get());
  image.rgba.reserve(std::size_t{image.width} * image.height * 4);
  for (std::uint32_t row = 0; row < image.height; ++row) {
    const guchar* line = pixels + static_cast<std::ptrdiff_t>(row) * stride;
    image.rgba.insert(image.rgba.end(), line, line + std::size_t{image.width} * 4);
  }
  return image;
}

}  // namespace zentario::shell
