#include "host/profile_folder.h"

#include "base/files.h"

namespace zentario::host {

Expected<std::string> prepare_profile_folder(std::string_view user_data_folder,
                                             std::string_view application_identifier) {
  // Appended as a name of its own, never re-parsed as a path.
  std::string folder = files::join(user_data_folder, application_identifier);
  if (files::exists(folder)) return folder;
  if (auto created = files::create_folders(folder); !created) return make_error(created.error());
  return folder;
}

}  // namespace zentario::host
