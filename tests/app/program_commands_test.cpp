// The access list and the modules the program registers agree, checked
// without a window: every command granted to the application's pages is one
// a module carries out, or one the program deliberately answers "not found";
// every command a module carries out is granted, or one no page may call.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <set>
#include <string>

#include "bridge/module_registry.h"
#include "bridge/worker_pool.h"
#include "config/access_list.h"
#include "config/fixed_config.h"
#include "notifications/notification_module.h"
#include "opener/opener_module.h"
#include "shell/app_module.h"
#include "shell/shell_modules.h"
#include "support/module_caller.h"

namespace zentario {
namespace {

class NoOpener final : public opener::ExternalOpener {
 public:
  Expected<void> open(std::string_view) override { return make_error("not in this test"); }
};

class NoPoster final : public notifications::ToastPoster {
 public:
  Expected<void> post(notifications::ToastRequest, notifications::ToastOutcomeHandler) override {
    return {};
  }
};

std::set<std::string> minus(const std::set<std::string>& left, const std::set<std::string>& right) {
  std::set<std::string> difference;
  std::set_difference(left.begin(), left.end(), right.begin(), right.end(),
                      std::inserter(difference, difference.end()));
  return difference;
}

// The program's modules, made as the application makes them.
class ProgramCommands : public ::testing::Test {
 protected:
  void SetUp() override {
    auto config = config::FixedConfig::build({});
    ASSERT_TRUE(config.ok()) << config.error();
    config_.emplace(std::move(*config));
    auto list = config::make_access_list("app.zentario.ai");
    ASSERT_TRUE(list.ok()) << list.error();
    for (const auto& [command, grants] : list->allowed) granted_.insert(command);

    registry_.add(std::make_unique<opener::OpenerModule>(std::make_shared<NoOpener>()));
    registry_.add(std::make_unique<notifications::NotificationModule>(
        notifications::NotificationModule::Services{
            config_->product_name(), config_->identifier(), std::make_shared<NoPoster>(),
            [] { return Expected<std::string>(std::string("/opt/zentario-ai")); }},
        workers_));
    auto app = std::make_unique<shell::AppModule>(shell::AppInfo{
        config_->product_name(), config_->version_text(), config_->identifier(), std::nullopt});
    app_ = app.get();
    registry_.add(std::move(app));
    shell_ = shell::make_shell_modules(config_->identifier(), workers_);
    for (auto& module : shell_.modules) registry_.add(std::move(module));
    for (const std::string& command : registry_.command_names()) handled_.insert(command);
  }

  bridge::WorkerPool workers_{1};
  std::optional<config::FixedConfig> config_;
  bridge::ModuleRegistry registry_;
  shell::ShellModules shell_;
  shell::AppModule* app_ = nullptr;
  std::set<std::string> granted_;
  std::set<std::string> handled_;
};

TEST_F(ProgramCommands, EveryGrantedCommandHasAHandlerSaveTheOnesTheProgramDoesNotProvide) {
  std::set<std::string> not_provided;
  for (const std::string& command : minus(granted_, handled_)) {
    // No tray: every tray command is answered "plugin tray not found".
    if (command.rfind("plugin:tray|", 0) != 0) not_provided.insert(command);
  }
  // Answered "Command <name> not found": notification features this program
  // does not have.
  const std::set<std::string> expected = {"plugin:notification|batch",
                                          "plugin:notification|cancel",
                                          "plugin:notification|check_permissions",
                                          "plugin:notification|create_channel",
                                          "plugin:notification|delete_channel",
                                          "plugin:notification|get_active",
                                          "plugin:notification|get_pending",
                                          "plugin:notification|list_channels",
                                          "plugin:notification|permission_state",
                                          "plugin:notification|show"};
  EXPECT_EQ(not_provided, expected);
  for (const std::string& command : handled_) {
    EXPECT_NE(command.rfind("plugin:tray|", 0), 0u) << command;
  }
}

TEST_F(ProgramCommands, EveryHandlerHasAGrantSaveTheOpenersThatNoPageMayCall) {
  EXPECT_EQ(minus(handled_, granted_),
            (std::set<std::string>{"plugin:opener|open_path", "plugin:opener|open_url",
                                   "plugin:opener|reveal_item_in_dir"}));
}

// What the page learns of the program comes from the configuration.
TEST_F(ProgramCommands, TheAppModuleAnswersWithTheConfiguration) {
  testing::ModuleCaller caller;
  EXPECT_EQ(testing::value_of(caller.call(*app_, "name")), config_->product_name());
  EXPECT_EQ(testing::value_of(caller.call(*app_, "version")),
            config_->package().version.to_string());
  EXPECT_EQ(testing::value_of(caller.call(*app_, "identifier")), config_->identifier());
}

}  // namespace
}  // namespace zentario
