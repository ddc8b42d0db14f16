#include "host/profile_folder.h"

#include <system_error>

namespace zentario::host {

Expected<std::filesystem::path> prepare_profile_folder(
    const std::filesystem::path& user_data_folder, std::string_view application_identifier) {
  namespace fs = std::filesystem;
  // Appended as a name of its own, never re-parsed as a path.
  fs::path folder = user_data_folder / fs::path(std::string(application_identifier));
  std::error_code query_error;
  if (fs::symlink_status(folder, query_error).type() != fs::file_type::not_found && !query_error) {
    return folder;
  }
  std::error_code create_error;
  fs::create_directories(folder, create_error);
  if (create_error) return make_error(create_error.message());
  return folder;
}

}  // namespace zentario::host
