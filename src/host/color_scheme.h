// Whether the window and its pages are dark: the desktop's preference, read
// from the freedesktop appearance setting, else GNOME's own setting, and the
// GTK theme the user chose.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace zentario::host {

enum class ColorScheme { NoPreference, Dark, Light };

// The freedesktop settings portal's `org.freedesktop.appearance`
// `color-scheme`: 1 is dark, 2 is light; 0 and values a later version may
// add are no preference.
ColorScheme portal_color_scheme(std::uint32_t value);

// GNOME's `org.gnome.desktop.interface` `color-scheme`: "prefer-dark",
// "prefer-light"; "default" and anything else are no preference.
ColorScheme gnome_color_scheme(std::string_view value);

// The desktop's preference: the portal's whenever it answered (any value,
// no preference included, since it speaks for the desktop in use); GNOME's
// setting only where there is no portal answer; else no preference.
ColorScheme desktop_color_scheme(std::optional<std::uint32_t> portal,
                                 std::optional<std::string_view> gnome);

// GTK's "prefer dark" setting for the window: the desktop's preference when
// it has one, else what the user's GTK settings said at start.
bool prefer_dark_setting(ColorScheme desktop, bool user_setting);

// Whether the window looks dark, as the web engine tells pages: "prefer dark"
// set, or a dark GTK theme ("Adwaita-dark", "Adwaita:dark", or GTK_THEME
// ending in ":dark").
bool is_dark_theme(bool prefer_dark, std::string_view theme_name,
                   std::string_view gtk_theme_variable);

}  // namespace zentario::host
