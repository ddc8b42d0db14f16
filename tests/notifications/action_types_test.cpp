// Action type records and the action-type table.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "notifications/action_types.h"

namespace zentario::notifications {
namespace {

TEST(ActionTypes, ReadsTypesWithTheirActionsInOrder) {
  auto types = read_action_types(Json::parse(R"([
    {"id": "msg", "actions": [{"id": "reply", "title": "Reply", "input": true,
                               "inputPlaceholder": null},
                              {"id": "", "title": "Open"}],
     "hiddenPreviewsBodyPlaceholder": "x", "customDismissAction": true},
    {"id": "bare"}])"));
  ASSERT_TRUE(types.ok()) << types.error();
  ASSERT_EQ(types->size(), 2u);
  ASSERT_EQ((*types)[0].actions.size(), 2u);
  EXPECT_EQ((*types)[0].actions[0].id, "reply");
  EXPECT_TRUE((*types)[0].actions[0].input);
  EXPECT_EQ((*types)[0].actions[1].title, "Open");
  EXPECT_TRUE((*types)[1].actions.empty());
}

TEST(ActionTypes, MalformedTypesAreRejected) {
  const std::vector<std::pair<const char*, const char*>> cases = {
      {R"({})", "invalid type: map, expected a sequence of action types"},
      {R"([{}])", "missing field `id` at \"[0]\""},
      {R"([{"id": null}])", "missing field `id` at \"[0]\""},
      {R"([{"id": 1}])", "invalid type: integer `1`, expected a string at \"[0].id\""},
      {R"([{"id": "t", "actions": [{"title": "x"}]}])", "missing field `id` at \"[0].actions[0]\""},
      {R"([{"id": "t", "actions": [{"id": "x"}]}])", "missing field `title` at \"[0].actions[0]\""},
      {R"([{"id": "t", "actions": [{"id": "x", "title": "y", "foreground": 1}]}])",
       "invalid type: integer `1`, expected a boolean at \"[0].actions[0].foreground\""},
      {R"([{"id": "t", "actions": {}}])",
       "invalid type: map, expected a sequence at \"[0].actions\""},
      {R"(["t"])", "invalid type: string \"t\", expected a map at \"[0]\""},
  };
  for (const auto& [json, error] : cases) {
    auto types = read_action_types(Json::parse(json));
    ASSERT_FALSE(types.ok()) << json;
    EXPECT_EQ(types.error(), error) << json;
  }
}

TEST(ActionTypes, RegisteringAnIdAgainKeepsTheLaterType) {
  ActionTypeTable table;
  auto first = read_action_types(Json::parse(
      R"([{"id": "t", "actions": [{"id": "a", "title": "A"}]},
          {"id": "t", "actions": [{"id": "b", "title": "B"}]}])"));
  ASSERT_TRUE(first.ok());
  table.register_types(std::move(*first));
  auto actions = table.actions_of("t");
  ASSERT_TRUE(actions.has_value());
  ASSERT_EQ(actions->size(), 1u);
  EXPECT_EQ((*actions)[0].id, "b");
  EXPECT_FALSE(table.actions_of("T").has_value());
}

}  // namespace
}  // namespace zentario::notifications
