// Reads a Windows icon's pixels as straight RGBA (the default window icon's
// format), taking transparency from the mask for icons drawn without alpha.
#pragma once

#include <windows.h>

#include <optional>

#include "config/default_window_icon.h"

namespace zentario::config {

// The icon's image at `width` x `height`. Leaves the icon itself to the
// caller; frees the bitmaps it obtains on every path. nullopt for a
// monochrome icon (no colour bitmap) or when a bitmap can't be read.
std::optional<DefaultWindowIcon> icon_to_rgba(HICON icon, int width, int height);

}  // namespace zentario::config
