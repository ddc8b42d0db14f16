// The window shell's "menu" module: building and editing menus, showing one
// as a context menu or as the main window's menu bar. A menu item's
// activation reaches the page through the item's handler channel and as the
// event "zentario://menu-event" with the item's id.
#pragma once

#include <cstdint>
#include <memory>

#include "bridge/module.h"
#include "shell/event_hub.h"
#include "shell/menu_model.h"
#include "shell/menu_presenter.h"
#include "shell/resource_table.h"

namespace zentario::modules {

inline constexpr std::string_view kMenuEvent = "zentario://menu-event";

class MenuModule : public bridge::Module {
 public:
  MenuModule(std::shared_ptr<ResourceTable> resources, std::shared_ptr<EventHub> events,
             std::shared_ptr<MenuPresenter> presenter);
  std::string_view name() const override { return "menu"; }
  bool handle(bridge::Invocation& call) override;

 private:
  Expected<bridge::Json> create(const bridge::Arguments& args);
  Expected<bridge::Json> create_default();
  Expected<std::shared_ptr<MenuEntry>> entry(const bridge::Arguments& args) const;
  Expected<std::shared_ptr<MenuEntry>> reference(const bridge::Arguments& args,
                                                 std::string_view key,
                                                 const bridge::Json& json) const;
  Expected<bridge::Json> edit_items(const bridge::Arguments& args, MenuEntry& menu);
  ResourceTable::Id keep(std::shared_ptr<MenuEntry> menu_entry);
  void activated(const std::shared_ptr<MenuEntry>& item);
  MenuActivation activation();

  std::shared_ptr<ResourceTable> resources_;
  std::shared_ptr<EventHub> events_;
  std::shared_ptr<MenuPresenter> presenter_;
  std::shared_ptr<MenuEntry> window_menu_;
  std::uint64_t next_generated_id_ = 1;
  // Activation callbacks outlive nothing: they hold this flag, not the module.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace zentario::modules
