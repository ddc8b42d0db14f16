// The notification service: the feature module "notification". Shows a native
// notification for every accepted notify call, reports permission as granted,
// keeps the action types and the listeners in memory, and reports the first
// click on a watched notification to the "actionPerformed" listeners.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "base/expected.h"
#include "bridge/module.h"
#include "notifications/toast_request.h"

namespace zentario::notifications {

class NotificationModule final : public bridge::Module {
 public:
  struct Services {
    std::string product_name;            // the title of a notification without one
    std::string application_identifier;  // the identity notifications are posted under
    std::shared_ptr<ToastPoster> poster;
    // The folder of the running executable (decides the toast identity).
    std::function<Expected<std::string>()> executable_folder;
  };

  // `workers` must outlive the module.
  NotificationModule(Services services, bridge::TaskRunner& workers);
  // With `poster` (the platform's, as the program wraps it) and the
  // platform's executable folder (platform.h).
  static std::unique_ptr<NotificationModule> create(std::string product_name,
                                                    std::string application_identifier,
                                                    std::shared_ptr<ToastPoster> poster,
                                                    bridge::TaskRunner& workers);

  std::string_view name() const override { return "notification"; }
  std::string_view page_script() const override { return page_script_; }
  bridge::Commands commands() override;

  struct State;

 private:
  // Notify and the listener commands are carried out at once, on the
  // delivering thread; the others on a worker.
  void notify(const bridge::Invocation& call);
  Expected<bridge::Json> register_listener(const bridge::Invocation& call);
  Expected<bridge::Json> remove_listener(const bridge::Invocation& call);
  void request_permission(const bridge::Invocation& call);
  void is_permission_granted(const bridge::Invocation& call);
  void register_action_types(const bridge::Invocation& call);
  void remove_active(const bridge::Invocation& call);

  std::shared_ptr<State> state_;
  bridge::TaskRunner& workers_;
  std::string page_script_;
};

}  // namespace zentario::notifications
