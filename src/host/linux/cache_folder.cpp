/*
 * Gives the engine's cache folder under the user's cache directory, and moves an old cache folder
 * there by renaming it. When it cannot be moved, the old folder is removed, and the outcome says
 * why.
 */
#include "host/linux/cache_folder.h"

#include <glib.h>

#include <system_error>

namespace zentario::host::linux {

namespace fs = std::filesystem;

fs::path engine_cache_folder(std::string_view application_identifier) {
  return fs::path(g_get_user_cache_dir()) / fs::path(std::string(application_identifier));
}

OldCacheOutcome move_old_cache(const fs::path& old_folder, const fs::path& new_folder) {
  std::error_code error;
  // symlink_status does not follow links, so a link counts as present even when it dangles; when
  // nothing is there, the outcome is None.
  if (!fs::exists(fs::symlink_status(old_folder, error))) return {};

  OldCacheOutcome outcome{OldCacheOutcome::Kind::Removed, ""};
  if (fs::exists(fs::symlink_status(new_folder, error))) {
    outcome.detail = new_folder.string() + " is already there";
  } else if (g_mkdir_with_parents(new_folder.parent_path().c_str(), 0700) != 0) {
    // The freedesktop base directories are made private when missing.
    outcome.detail = "cannot make " + new_folder.parent_path().string();
  } else {
    fs::rename(old_folder, new_folder, error);
    if (!error) return {OldCacheOutcome::Kind::Moved, ""};
    outcome.detail = error.message();
  }
  // Reached from both failed branches; remove_all clears `error` when it succeeds, so a note is
  // added only when the removal itself fails.
  fs::remove_all(old_folder, error);
  if (error) outcome.detail += "; removing it failed: " + error.message();
  return outcome;
}

}  // namespace zentario::host::linux
