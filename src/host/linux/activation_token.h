// The desktop's activation tokens: the proof, which the window system asks
// for, that bringing a window forward follows the user's own action. X11
// knows them as startup-notification ids (DESKTOP_STARTUP_ID, whose "_TIME"
// part is the time of that action), Wayland as xdg-activation tokens
// (XDG_ACTIVATION_TOKEN).
#pragma once

#include <gtk/gtk.h>

#include <cstddef>
#include <string>
#include <string_view>

namespace zentario::host::linux {

// Longer tokens than this are taken for none.
inline constexpr std::size_t kMaxActivationTokenBytes = 4096;

// The token the launcher gave this start, taken out of the environment so no
// child inherits a spent one. Called before GTK reads the environment: GTK 3
// reads only DESKTOP_STARTUP_ID, so a token that came as XDG_ACTIVATION_TOKEN
// alone is put there for it, and the first window comes forward with it on
// Wayland too. Empty when the launcher gave none.
std::string take_startup_token();

// Hands `token` to GDK for the next request to bring a window forward, as
// GtkApplication does for an activation: on X11 it also makes the token's
// time the time of the user's last action. Nothing for an empty or overlong
// token.
void use_activation_token(GdkDisplay* display, std::string_view token);

}  // namespace zentario::host::linux
