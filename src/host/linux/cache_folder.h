// Where the engine keeps what it can rebuild (the HTTP cache, the pages'
// Cache Storage, the HSTS list): the user's cache folder, $XDG_CACHE_HOME/<application
// identifier>, which cleaners and backups treat as a cache. Earlier builds
// kept it in the profile folder, beside the user's data.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace zentario::host::linux {

// g_get_user_cache_dir() (XDG_CACHE_HOME, else ~/.cache) joined with the
// application identifier.
std::filesystem::path engine_cache_folder(std::string_view application_identifier);

struct OldCacheOutcome {
  enum class Kind {
    None,     // no earlier cache
    Moved,    // renamed to the new place, as it was
    Removed,  // could not be moved: removed, and the engine builds a new one
  };
  Kind kind = Kind::None;
  std::string detail;  // why it could not be moved, or what failed removing it
};

// Moves an earlier version's cache folder to `new_folder` once, so the pages'
// caches survive the update; a rename, so only on the same file system. When
// it cannot be moved (another file system, or `new_folder` is already there)
// it is removed instead of lingering among the user's data. Links are moved
// or removed as links, never followed.
OldCacheOutcome move_old_cache(const std::filesystem::path& old_folder,
                               const std::filesystem::path& new_folder);

}  // namespace zentario::host::linux
