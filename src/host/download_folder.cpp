/*
 * Chooses where the save dialog opens by trying, in turn, the configured folder (skipped when
 * empty), then Downloads under home, then home. Each candidate is checked with the caller's
 * is_folder.
 */
#include "host/download_folder.h"

#include "base/files.h"

namespace zentario::host {

std::string download_start_folder(const std::optional<std::string>& configured,
                                  const std::string& home,
                                  const std::function<bool(const std::string&)>& is_folder) {
  if (configured && !configured->empty() && is_folder(*configured)) return *configured;
  std::string usual = files::join(home, "Downloads");
  if (is_folder(usual)) return usual;
  return home;
}

}  // namespace zentario::host
