/*
 * Maps each KnownFolder to a GLib lookup on Linux and turns null or empty results into nullopt.
 * The user folders such as Desktop come from GLib's XDG user-directory table, and the rest come
 * from GLib's home, temp and XDG base-directory getters. Fonts is built under the user data
 * folder, and Executable comes from the /proc/self/exe link.
 */
#include "shell/known_folders.h"

#include <glib.h>

#include <memory>

#include "base/linux/glib_ptr.h"

namespace zentario::shell {
namespace {

std::optional<std::string> from(const char* path) {
  // An unconfigured XDG user folder gives null here, and an empty path counts as none too.
  if (path == nullptr || *path == '\0') return std::nullopt;
  return std::string(path);
}

std::optional<std::string> special(GUserDirectory directory) {
  return from(g_get_user_special_dir(directory));
}

}  // namespace

std::optional<std::string> executable_folder() {
  // The link under /proc names the running binary. If it cannot be read, the result is null and
  // the answer is nullopt.
  const glib::CharsPtr target(g_file_read_link("/proc/self/exe", nullptr));
  if (!target) return std::nullopt;
  const glib::CharsPtr folder(g_path_get_dirname(target.get()));
  return from(folder.get());
}

std::optional<std::string> known_folder_path(KnownFolder folder) {
  switch (folder) {
    case KnownFolder::Home:
      return from(g_get_home_dir());
    case KnownFolder::Desktop:
      return special(G_USER_DIRECTORY_DESKTOP);
    case KnownFolder::Documents:
      return special(G_USER_DIRECTORY_DOCUMENTS);
    case KnownFolder::Downloads:
      return special(G_USER_DIRECTORY_DOWNLOAD);
    case KnownFolder::Pictures:
      return special(G_USER_DIRECTORY_PICTURES);
    case KnownFolder::Music:
      return special(G_USER_DIRECTORY_MUSIC);
    case KnownFolder::Videos:
      return special(G_USER_DIRECTORY_VIDEOS);
    case KnownFolder::Public:
      return special(G_USER_DIRECTORY_PUBLIC_SHARE);
    case KnownFolder::Templates:
      return special(G_USER_DIRECTORY_TEMPLATES);
    case KnownFolder::Temp:
      return from(g_get_tmp_dir());
    // Linux keeps no separate machine-local data folder, so both values give the same path.
    case KnownFolder::Data:
    case KnownFolder::LocalData:
      return from(g_get_user_data_dir());
    case KnownFolder::Config:
      return from(g_get_user_config_dir());
    case KnownFolder::Cache:
      return from(g_get_user_cache_dir());
    case KnownFolder::Runtime:
      return from(g_get_user_runtime_dir());
    case KnownFolder::Fonts: {
      const glib::CharsPtr fonts(g_build_filename(g_get_user_data_dir(), "fonts", nullptr));
      return from(fonts.get());
    }
    case KnownFolder::Executable:
      return executable_folder();
  }
  // Reached only for a value outside the enum's listed members.
  return std::nullopt;
}

}  // namespace zentario::shell
