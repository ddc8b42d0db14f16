// The launcher's token a start takes before GTK reads the environment.
#include "host/linux/activation_token.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace zentario::host::linux {
namespace {

// Tells an unset variable (nullopt) apart from one set to the empty string.
std::optional<std::string> variable(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? std::optional<std::string>(value) : std::nullopt;
}

// nullopt unsets the variable. Otherwise it is set with overwrite, so each case starts from
// exactly its own two variables whatever the previous case left.
void assign(const char* name, const std::optional<std::string>& value) {
  if (value) {
    setenv(name, value->c_str(), 1);
  } else {
    unsetenv(name);
  }
}

// The startup id wins when it is non-empty, and otherwise the activation token is used. Either way
// the token is left in DESKTOP_STARTUP_ID, and XDG_ACTIVATION_TOKEN is always cleared.
TEST(StartupToken, EitherVariableGivesTheTokenAndGtkFindsItWhereItLooks) {
  struct Case {
    const char* label;
    std::optional<std::string> startup_id;
    std::optional<std::string> activation_token;
    std::string token;          // taken
    std::string startup_after;  // DESKTOP_STARTUP_ID for GTK ("": none)
  };
  // One byte longer than kMaxActivationTokenBytes. It is refused: no token is taken and
  // DESKTOP_STARTUP_ID stays unset.
  const std::string overlong(kMaxActivationTokenBytes + 1, 't');
  const std::vector<Case> cases = {
      {"none", std::nullopt, std::nullopt, "", ""},
      {"X11 launcher", "launcher-1_TIME42", std::nullopt, "launcher-1_TIME42", "launcher-1_TIME42"},
      {"Wayland launcher", std::nullopt, "wayland-token", "wayland-token", "wayland-token"},
      {"both: the startup id", "launcher-2_TIME7", "wayland-token", "launcher-2_TIME7",
       "launcher-2_TIME7"},
      {"an empty startup id", "", "wayland-token", "wayland-token", "wayland-token"},
      {"overlong", std::nullopt, overlong, "", ""},
  };
  for (const Case& test_case : cases) {
    assign("DESKTOP_STARTUP_ID", test_case.startup_id);
    assign("XDG_ACTIVATION_TOKEN", test_case.activation_token);
    EXPECT_EQ(take_startup_token(), test_case.token) << test_case.label;
    // value_or("") merges unset and empty, so "" in startup_after covers both.
    EXPECT_EQ(variable("DESKTOP_STARTUP_ID").value_or(""), test_case.startup_after)
        << test_case.label;
    // Spent: no child inherits it.
    EXPECT_FALSE(variable("XDG_ACTIVATION_TOKEN")) << test_case.label;
  }
  // Removes what the last case left so later tests in the process do not inherit it.
  unsetenv("DESKTOP_STARTUP_ID");
}

}  // namespace
}  // namespace zentario::host::linux
