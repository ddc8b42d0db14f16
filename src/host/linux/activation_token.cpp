/*
 * Reads and passes on desktop activation tokens. take_startup_token prefers DESKTOP_STARTUP_ID
 * over XDG_ACTIVATION_TOKEN and accepts only non-empty valid UTF-8 within the size limit.
 * use_activation_token hands a usable token to whichever GDK backend the display belongs to.
 */
#include "host/linux/activation_token.h"

#include <gdk/gdk.h>
#ifdef GDK_WINDOWING_X11
#include <gdk/gdkx.h>
#endif
#ifdef GDK_WINDOWING_WAYLAND
#include <gdk/gdkwayland.h>
#endif

#include <cstdlib>

namespace zentario::host::linux {
namespace {

constexpr char kStartupId[] = "DESKTOP_STARTUP_ID";
constexpr char kActivationToken[] = "XDG_ACTIVATION_TOKEN";

// The explicit length lets g_utf8_validate check a view that need not end in NUL.
bool usable(std::string_view token) {
  return !token.empty() && token.size() <= kMaxActivationTokenBytes &&
         g_utf8_validate(token.data(), static_cast<gssize>(token.size()), nullptr);
}

}  // namespace

std::string take_startup_token() {
  const char* startup_id = std::getenv(kStartupId);
  const char* activation = std::getenv(kActivationToken);
  std::string token;
  if (startup_id != nullptr && usable(startup_id)) {
    token = startup_id;
  } else if (activation != nullptr && usable(activation)) {
    token = activation;
    // GTK reads the variable and takes it out of the environment itself.
    g_setenv(kStartupId, activation, TRUE);
  }
  // Cleared even when the token was unusable or DESKTOP_STARTUP_ID won. DESKTOP_STARTUP_ID stays
  // for GTK to read.
  g_unsetenv(kActivationToken);
  return token;
}

void use_activation_token(GdkDisplay* display, std::string_view token) {
  if (display == nullptr || !usable(token)) return;
  // The copy supplies the NUL-terminated string the GDK setters take.
  const std::string text(token);
#ifdef GDK_WINDOWING_X11
  // The display's kind is checked at run time, since both backends may be built in. A display of
  // neither kind gets nothing.
  if (GDK_IS_X11_DISPLAY(display))
    gdk_x11_display_set_startup_notification_id(display, text.c_str());
#endif
#ifdef GDK_WINDOWING_WAYLAND
  if (GDK_IS_WAYLAND_DISPLAY(display))
    gdk_wayland_display_set_startup_notification_id(display, text.c_str());
#endif
}

}  // namespace zentario::host::linux
