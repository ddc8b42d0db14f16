// The Linux side of the notification service's platform needs.
#include <pthread.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "notifications/linux/freedesktop_poster.h"
#include "notifications/platform.h"

namespace zentario::notifications {

// Reads the /proc/self/exe link and keeps what comes before the last slash, so /opt/app/bin/app
// gives /opt/app/bin and /app gives /.
Expected<std::string> executable_folder() {
  std::string path(4096, '\0');
  const ssize_t length = readlink("/proc/self/exe", path.data(), path.size());
  if (length < 0) return make_error(std::strerror(errno));
  // readlink adds no terminator and cuts long targets short without saying so, so a result that
  // fills the whole 4096 bytes is treated as too long.
  if (static_cast<std::size_t>(length) == path.size()) {
    return make_error(std::strerror(ENAMETOOLONG));
  }
  path.resize(static_cast<std::size_t>(length));
  const auto slash = path.rfind('/');
  if (slash == std::string::npos) return make_error(std::strerror(ENOENT));
  // A slash at index 0 means the file sits in the root, which must stay "/" and not become empty.
  path.resize(slash == 0 ? 1 : slash);
  return path;
}

void name_current_thread(std::string_view name) {
  // The kernel keeps 15 characters.
  const std::string short_name(name.substr(0, 15));
  pthread_setname_np(pthread_self(), short_name.c_str());
}

// Shared because the module's Services keep the poster by shared_ptr.
std::shared_ptr<ToastPoster> make_system_toast_poster(std::string product_name) {
  return std::make_shared<linux::FreedesktopPoster>(std::move(product_name));
}

}  // namespace zentario::notifications
