// What the notification service needs from the operating system. Each
// platform folder (linux/, windows/) implements these.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "base/expected.h"
#include "notifications/toast_request.h"

namespace zentario::notifications {

// The folder that holds the running executable, or the system's error text.
Expected<std::string> executable_folder();

// Names the calling thread as debuggers and process listings show it.
void name_current_thread(std::string_view name);

// The platform's toast poster; `product_name` is the application name shown
// with each notification where the desktop shows one.
std::shared_ptr<ToastPoster> make_system_toast_poster(std::string product_name);

}  // namespace zentario::notifications
