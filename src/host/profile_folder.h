// The engine's profile folder: the user's data folder joined with the
// application identifier, created on first use.
#pragma once

#include <string>
#include <string_view>

#include "base/expected.h"

namespace zentario::host {

// Returns `user_data_folder` joined with `application_identifier` (one path
// component), UTF-8 like both. When nothing exists there, the folder is
// created with any missing parents; whatever already exists there (a folder,
// a file, anything) is used as it is. Fails with the I/O error's text when the
// creation fails.
Expected<std::string> prepare_profile_folder(std::string_view user_data_folder,
                                             std::string_view application_identifier);

}  // namespace zentario::host
