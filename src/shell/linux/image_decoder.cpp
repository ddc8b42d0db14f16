#include <gdk-pixbuf/gdk-pixbuf.h>

#include <memory>

#include "shell/image.h"

namespace zentario::modules {
namespace {

struct ObjectUnref {
  void operator()(void* object) const { g_object_unref(object); }
};
struct ErrorFree {
  void operator()(GError* error) const { g_error_free(error); }
};

}  // namespace

Expected<Image> decode_image(std::string_view bytes) {
  std::unique_ptr<GdkPixbufLoader, ObjectUnref> loader(gdk_pixbuf_loader_new());
  GError* raw_error = nullptr;
  const bool written =
      gdk_pixbuf_loader_write(loader.get(), reinterpret_cast<const guchar*>(bytes.data()),
                              bytes.size(), &raw_error) &&
      gdk_pixbuf_loader_close(loader.get(), &raw_error);
  std::unique_ptr<GError, ErrorFree> error(raw_error);
  if (!written) {
    if (!error) gdk_pixbuf_loader_close(loader.get(), nullptr);
    return make_error(std::string("failed to decode the image: ") +
                      (error ? error->message : "unknown format"));
  }
  GdkPixbuf* pixbuf = gdk_pixbuf_loader_get_pixbuf(loader.get());  // owned by the loader
  if (pixbuf == nullptr) return make_error("failed to decode the image: no pixels");
  std::unique_ptr<GdkPixbuf, ObjectUnref> rgba_pixbuf(
      gdk_pixbuf_get_has_alpha(pixbuf) ? GDK_PIXBUF(g_object_ref(pixbuf))
                                       : gdk_pixbuf_add_alpha(pixbuf, FALSE, 0, 0, 0));
  if (!rgba_pixbuf || gdk_pixbuf_get_bits_per_sample(rgba_pixbuf.get()) != 8) {
    return make_error("failed to decode the image: unsupported pixel format");
  }
  Image image;
  image.width = static_cast<std::uint32_t>(gdk_pixbuf_get_width(rgba_pixbuf.get()));
  image.height = static_cast<std::uint32_t>(gdk_pixbuf_get_height(rgba_pixbuf.get()));
  const int stride = gdk_pixbuf_get_rowstride(rgba_pixbuf.get());
  const guchar* pixels = gdk_pixbuf_read_pixels(rgba_pixbuf.get());
  image.rgba.reserve(std::size_t{image.width} * image.height * 4);
  for (std::uint32_t row = 0; row < image.height; ++row) {
    const guchar* line = pixels + static_cast<std::ptrdiff_t>(row) * stride;
    image.rgba.insert(image.rgba.end(), line, line + std::size_t{image.width} * 4);
  }
  return image;
}

}  // namespace zentario::modules
