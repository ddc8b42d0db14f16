// The window shell's "menu" module: building and editing menus, showing one
// as a context menu or as the main window's menu bar. A menu item's
// activation reaches the page through the item's handler channel and as the
// event "zentario://menu-event" with the item's id.
#pragma once

#include <cstdint>
#include <memory>

#include "bridge/command_table.h"
#include "bridge/module.h"
#include "shell/event_hub.h"
#include "shell/menu_model.h"
#include "shell/menu_presenter.h"
#include "shell/resource_table.h"

namespace zentario::shell {

// Page listeners must match this exact text; as a view of a string literal it stays valid for the
// program's whole run.
inline constexpr std::string_view kMenuEvent = "zentario://menu-event";

// Shares the ResourceTable with the other shell modules, so the menu entries it keeps are numbered
// in the same space as images and fall under the same bounds and release_unused rules.
class MenuModule : public bridge::Module {
 public:
  // Holds each collaborator by shared_ptr, keeping all three alive while the module lives.
  MenuModule(std::shared_ptr<ResourceTable> resources, std::shared_ptr<EventHub> events,
             std::shared_ptr<MenuPresenter> presenter);
  std::string_view name() const override { return "menu"; }
  bridge::Commands commands() override;

 private:
  // A command on one existing entry.
  using EntryCommand = Expected<bridge::Json> (MenuModule::*)(const bridge::Arguments&,
                                                              const std::shared_ptr<MenuEntry>&);
  // Adapts a member that acts on one existing entry to the table's handler type; EntryCommand
  // fixes the signature shared by every member from insert_items to set_as_window_menu.
  static bridge::CommandHandler<MenuModule> on_entry(EntryCommand command, bool edits);

  Expected<bridge::Json> create(const bridge::Invocation& call);
  Expected<bridge::Json> create_default(const bridge::Invocation& call);
  Expected<bridge::Json> insert_items(const bridge::Arguments& args,
                                      const std::shared_ptr<MenuEntry>& menu);
  Expected<bridge::Json> remove(const bridge::Arguments& args,
                                const std::shared_ptr<MenuEntry>& menu);
  Expected<bridge::Json> remove_at(const bridge::Arguments& args,
                                   const std::shared_ptr<MenuEntry>& menu);
  Expected<bridge::Json> items(const bridge::Arguments& args, const std::shared_ptr<MenuEntry>& e);
  Expected<bridge::Json> get(const bridge::Arguments& args, const std::shared_ptr<MenuEntry>& e);
  Expected<bridge::Json> text(const bridge::Arguments& args, const std::shared_ptr<MenuEntry>& e);
  Expected<bridge::Json> set_text(const bridge::Arguments& args,
                                  const std::shared_ptr<MenuEntry>& e);
  Expected<bridge::Json> is_enabled(const bridge::Arguments& args,
                                    const std::shared_ptr<MenuEntry>& e);
  Expected<bridge::Json> set_enabled(const bridge::Arguments& args,
                                     const std::shared_ptr<MenuEntry>& e);
  Expected<bridge::Json> is_checked(const bridge::Arguments& args,
                                    const std::shared_ptr<MenuEntry>& e);
  Expected<bridge::Json> set_checked(const bridge::Arguments& args,
                                     const std::shared_ptr<MenuEntry>& e);
  Expected<bridge::Json> set_accelerator(const bridge::Arguments& args,
                                         const std::shared_ptr<MenuEntry>& e);
  Expected<bridge::Json> set_icon(const bridge::Arguments& args,
                                  const std::shared_ptr<MenuEntry>& e);
  Expected<bridge::Json> popup(const bridge::Arguments& args, const std::shared_ptr<MenuEntry>& e);
  Expected<bridge::Json> set_as_window_menu(const bridge::Arguments& args,
                                            const std::shared_ptr<MenuEntry>& e);

  // Both lookups return Expected, so a failed lookup reaches the page as an error rather than as a
  // null entry.
  Expected<std::shared_ptr<MenuEntry>> entry(const bridge::Arguments& args) const;
  Expected<std::shared_ptr<MenuEntry>> reference(const bridge::Arguments& args,
                                                 std::string_view key,
                                                 const bridge::Json& json) const;
  Expected<ResourceTable::Id> keep(std::shared_ptr<MenuEntry> menu_entry);
  void activated(const std::shared_ptr<MenuEntry>& item);
  // The result is a MenuActivation, the type MenuPresenter::popup and set_window_menu take; the
  // presenter calls it on the user-interface thread with the activated entry.
  MenuActivation activation();

  std::shared_ptr<ResourceTable> resources_;
  std::shared_ptr<EventHub> events_;
  std::shared_ptr<MenuPresenter> presenter_;
  // An owner outside the resource table: an entry stored here counts as held from outside when
  // release_unused runs, so it and everything it reaches stay.
  std::shared_ptr<MenuEntry> window_menu_;
  std::uint64_t next_generated_id_ = 1;
  // Activation callbacks outlive nothing: they hold this flag, not the module.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace zentario::shell
