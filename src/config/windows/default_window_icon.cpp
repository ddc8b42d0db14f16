// The default window icon on Windows: the program's own icon resource at the
// system's large-icon size.
#include <windows.h>

#include <memory>
#include <type_traits>

#include "config/default_window_icon.h"
#include "config/windows/icon_pixels.h"

namespace zentario::config {
namespace {

constexpr WORD kApplicationIconId = 32512;

struct IconDeleter {
  void operator()(HICON icon) const { DestroyIcon(icon); }
};
using Icon = std::unique_ptr<std::remove_pointer_t<HICON>, IconDeleter>;

// A metric the system reports as 0 (or less) means the usual 32 pixels.
int icon_metric(int index) {
  const int value = GetSystemMetrics(index);
  return value < 1 ? 32 : value;
}

}  // namespace

std::optional<DefaultWindowIcon> load_default_window_icon() {
  const int width = icon_metric(SM_CXICON);
  const int height = icon_metric(SM_CYICON);
  const Icon icon(
      static_cast<HICON>(LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(kApplicationIconId),
                                    IMAGE_ICON, width, height, 0)));
  if (!icon) return std::nullopt;
  return icon_to_rgba(icon.get(), width, height);
}

}  // namespace zentario::config
