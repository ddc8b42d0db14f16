/*
 * Reduces the desktop's colour-scheme settings to one answer. Raw portal and GNOME values map to
 * ColorScheme, and desktop_color_scheme prefers the portal's answer over GNOME's.
 * prefer_dark_setting lets a definite desktop preference override the user's GTK setting, and
 * is_dark_theme combines that result with the theme names.
 */
#include "host/color_scheme.h"

namespace zentario::host {
namespace {

bool ends_with(std::string_view text, std::string_view end) {
  // The size check keeps substr's start in range. For example, "Adwaita-dark" (12 bytes) against
  // "-dark" (5) compares from index 7.
  return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

}  // namespace

ColorScheme portal_color_scheme(std::uint32_t value) {
  switch (value) {
    case 1:
      return ColorScheme::Dark;
    case 2:
      return ColorScheme::Light;
    default:
      return ColorScheme::NoPreference;
  }
}

ColorScheme gnome_color_scheme(std::string_view value) {
  if (value == "prefer-dark") return ColorScheme::Dark;
  if (value == "prefer-light") return ColorScheme::Light;
  return ColorScheme::NoPreference;
}

ColorScheme desktop_color_scheme(std::optional<std::uint32_t> portal,
                                 std::optional<std::string_view> gnome) {
  // An answered portal wins even with 0, giving NoPreference without consulting GNOME.
  if (portal) return portal_color_scheme(*portal);
  if (gnome) return gnome_color_scheme(*gnome);
  return ColorScheme::NoPreference;
}

bool prefer_dark_setting(ColorScheme desktop, bool user_setting) {
  switch (desktop) {
    case ColorScheme::Dark:
      return true;
    case ColorScheme::Light:
      return false;
    case ColorScheme::NoPreference:
      break;
  }
  return user_setting;
}

bool is_dark_theme(bool prefer_dark, std::string_view theme_name,
                   std::string_view gtk_theme_variable) {
  // For example, prefer_dark false, theme "Adwaita" and GTK_THEME "Adwaita:dark" still give true.
  return prefer_dark || ends_with(theme_name, "-dark") || ends_with(theme_name, ":dark") ||
         ends_with(gtk_theme_variable, ":dark");
}

}  // namespace zentario::host
