/*
 * Checks the helpers that turn the desktop's colour-scheme signals into a choice.
 * desktop_color_scheme merges an optional portal value with an optional GNOME setting.
 * prefer_dark_setting combines that result with the user's own GTK dark flag. is_dark_theme
 * decides darkness from that flag and two theme names. Each test runs a table of inputs through
 * one function and prints the inputs when a row fails.
 */
#include "host/color_scheme.h"

#include <gtest/gtest.h>

#include <optional>
#include <string_view>

using zentario::host::ColorScheme;
using zentario::host::desktop_color_scheme;
using zentario::host::is_dark_theme;
using zentario::host::prefer_dark_setting;

// Any portal value decides on its own, including 0 and an unknown 7, both of which give
// NoPreference. GNOME's string is read only when the portal is absent, and any string other than
// "prefer-dark" or "prefer-light" gives NoPreference.
TEST(ColorScheme, ThePortalSpeaksForTheDesktopAndGnomesSettingStandsInForIt) {
  struct Case {
    // std::nullopt means the portal gave no answer; the failure message prints "no portal" for it.
    std::optional<std::uint32_t> portal;
    std::optional<std::string_view> gnome;
    ColorScheme expected;
  };
  const Case cases[] = {
      {1, std::nullopt, ColorScheme::Dark},
      {2, std::nullopt, ColorScheme::Light},
      {0, std::nullopt, ColorScheme::NoPreference},
      {7, std::nullopt, ColorScheme::NoPreference},  // a value of a later version
      // The portal's answer, "no preference" included, wins over GNOME's.
      {0, "prefer-dark", ColorScheme::NoPreference},
      {2, "prefer-dark", ColorScheme::Light},
      {1, "prefer-light", ColorScheme::Dark},
      // No portal: GNOME's setting.
      {std::nullopt, "prefer-dark", ColorScheme::Dark},
      {std::nullopt, "prefer-light", ColorScheme::Light},
      {std::nullopt, "default", ColorScheme::NoPreference},
      {std::nullopt, "", ColorScheme::NoPreference},
      {std::nullopt, std::nullopt, ColorScheme::NoPreference},
  };
  for (const auto& c : cases) {
    // The streamed text names the failing row, which the loop alone would not show.
    EXPECT_EQ(desktop_color_scheme(c.portal, c.gnome), c.expected)
        << (c.portal ? std::to_string(*c.portal) : "no portal") << " / "
        << (c.gnome ? *c.gnome : "no schema");
  }
}

// Dark and Light override the user's flag in both directions, while NoPreference passes the flag
// through unchanged.
TEST(ColorScheme, ThePreferenceOverridesTheUsersGtkSettingOnlyWhenThereIsOne) {
  EXPECT_TRUE(prefer_dark_setting(ColorScheme::Dark, false));
  EXPECT_FALSE(prefer_dark_setting(ColorScheme::Light, true));
  EXPECT_TRUE(prefer_dark_setting(ColorScheme::NoPreference, true));
  EXPECT_FALSE(prefer_dark_setting(ColorScheme::NoPreference, false));
}

// A dark preference makes any theme dark. Otherwise a "-dark" or ":dark" variant in either name
// decides, so "Darkness" alone stays light and plain "Adwaita" in the second name is not dark.
TEST(ColorScheme, ADarkThemeNameIsDarkWhateverThePreference) {
  struct Case {
    bool prefer_dark;
    std::string_view theme;
    std::string_view gtk_theme;
    bool dark;
  };
  const Case cases[] = {
      {true, "Adwaita", "", true},
      {false, "Adwaita", "", false},
      {false, "Adwaita-dark", "", true},
      {false, "Adwaita:dark", "", true},
      {false, "Adwaita", "Adwaita:dark", true},
      {false, "Darkness", "", false},
      {false, "", "Adwaita", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(is_dark_theme(c.prefer_dark, c.theme, c.gtk_theme), c.dark)
        << c.prefer_dark << " " << c.theme << " " << c.gtk_theme;
  }
}
