/*
 * Checks how read_command_line picks an action from the arguments, and what version_text and
 * help_text print. Each expected Action is compared by name, so a failure shows readable words and
 * the quoted arguments.
 */
#include "app/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace zentario {
namespace {

using Action = StartRequest::Action;

// Turns actions into names so that EXPECT_EQ prints words. "?" covers values outside the enum.
std::string name_of(Action action) {
  switch (action) {
    case Action::Run:
      return "Run";
    case Action::ShowVersion:
      return "ShowVersion";
    case Action::ShowHelp:
      return "ShowHelp";
  }
  return "?";
}

TEST(CommandLine, AnswersVersionAndHelpAndIgnoresTheRest) {
  struct Case {
    std::vector<std::string_view> arguments;
    Action action;
  };
  // Only exact spellings count as options, wherever they stand before "--". When both appear, help
  // beats version.
  const Case cases[] = {
      {{}, Action::Run},
      {{"--version"}, Action::ShowVersion},
      {{"--help"}, Action::ShowHelp},
      {{"-h"}, Action::ShowHelp},
      // Options count wherever they stand; help wins, as in GLib's parser.
      {{"https://app.zentario.ai/", "--version"}, Action::ShowVersion},
      {{"--version", "--help"}, Action::ShowHelp},
      {{"--help", "--version"}, Action::ShowHelp},
      // After "--" nothing is an option.
      {{"--", "--version"}, Action::Run},
      {{"--", "--help"}, Action::Run},
      {{"--version", "--", "--help"}, Action::ShowVersion},
      // Anything else is ignored: near misses, other programs' options, empty.
      {{"--versions"}, Action::Run},
      {{"--version=1"}, Action::Run},
      {{"-version"}, Action::Run},
      {{"-v"}, Action::Run},
      {{"--Help"}, Action::Run},
      {{"-help"}, Action::Run},
      {{"--help-all"}, Action::Run},
      {{"--new-window", ""}, Action::Run},
  };
  for (const auto& c : cases) {
    std::string shown;
    // Builds, for example, " '--' '--help'", to identify the failing case.
    for (auto argument : c.arguments) shown += " '" + std::string(argument) + "'";
    EXPECT_EQ(name_of(read_command_line(c.arguments).action), name_of(c.action)) << shown;
  }
}

TEST(CommandLine, TextsNameTheProgramAndItsVersion) {
  // An empty input gives the default product name and version that the texts are checked against.
  auto config = config::FixedConfig::build({});
  ASSERT_TRUE(config) << config.error();
  EXPECT_EQ(version_text(*config), "ZENTARIO AI 1.0.1\n");
  const std::string help = help_text(*config);
  // rfind(…, 0) == 0 holds only when the help text starts with the usage line.
  EXPECT_EQ(help.rfind("Usage: zentario-ai [OPTION...]\n", 0), 0u) << help;
  EXPECT_NE(help.find("--version"), std::string::npos);
  EXPECT_NE(help.find("-h, --help"), std::string::npos);
  EXPECT_EQ(help.back(), '\n');
}

}  // namespace
}  // namespace zentario
