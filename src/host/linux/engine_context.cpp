/*
 * Builds the engine's web context for one profile. It moves an old cache out first, then keeps
 * user data and cookies under the profile folder and rebuildable data under the cache folder. It
 * also sets the languages, the spell checking, the page schemes and an optional trusted
 * certificate. The profile folder is attached to the context as object data, which
 * context_profile_folder reads back later. load_certificate and preferred_languages are helpers
 * the host calls before making a context.
 */
#include "host/linux/engine_context.h"

#include <algorithm>

#include "base/files.h"
#include "base/log.h"
#include "host/linux/cache_folder.h"
#include "host/linux/scheme_requests.h"
#include "host/linux/spelling.h"

namespace zentario::host::linux {

Expected<glib::ObjectPtr<GTlsCertificate>> load_certificate(const std::filesystem::path& pem_file) {
  // A certificate chain in PEM is a few kilobytes.
  auto pem = files::read(pem_file.string(), 1 << 20, files::Links::Follow);
  // A failed read passes its error through unchanged; a read that succeeds with nothing is a
  // missing file, reported with the path.
  if (!pem) return make_error(pem.error());
  if (!*pem) return make_error(pem_file.string() + ": no such file");
  GError* error = nullptr;
  GTlsCertificate* certificate =
      g_tls_certificate_new_from_pem((*pem)->data(), static_cast<gssize>((*pem)->size()), &error);
  if (certificate == nullptr) {
    // Wrapping the GError makes sure it is freed on this path after its message has been used.
    glib::ErrorPtr owned(error);
    return make_error(owned->message);
  }
  return glib::adopt(certificate);
}

std::vector<std::string> preferred_languages(const char* const* locale_names) {
  std::vector<std::string> languages;
  for (const char* const* name = locale_names; name != nullptr && *name != nullptr; ++name) {
    std::string language(*name);
    // Cuts at the first '.' or '@'. For example, "en_US.UTF-8" becomes "en_US", "sr@latin" becomes
    // "sr" and "C.UTF-8" becomes "C", which is then skipped.
    language = language.substr(0, language.find_first_of(".@"));
    if (language.empty() || language == "C" || language == "POSIX") continue;
    std::replace(language.begin(), language.end(), '_', '-');
    // Duplicates keep their first, most preferred place. For example, "en_US.UTF-8" and "en_US"
    // both give "en-US" once.
    if (std::find(languages.begin(), languages.end(), language) == languages.end())
      languages.push_back(language);
  }
  return languages;
}

namespace {
constexpr char kProfileFolderKey[] = "zentario-profile-folder";
}

std::filesystem::path context_profile_folder(WebKitWebContext* context) {
  const auto* folder =
      static_cast<const char*>(g_object_get_data(G_OBJECT(context), kProfileFolderKey));
  // A context without the key, such as one not made by create_web_context, gives an empty path.
  return folder != nullptr ? std::filesystem::path(folder) : std::filesystem::path();
}

namespace {

// Earlier versions kept the cache in the profile folder; it goes to its own
// place once.
void move_cache_out_of_profile(const std::filesystem::path& profile_folder,
                               const std::filesystem::path& cache_folder) {
  const std::filesystem::path old_cache = profile_folder / "cache";
  const OldCacheOutcome outcome = move_old_cache(old_cache, cache_folder);
  switch (outcome.kind) {
    case OldCacheOutcome::Kind::None:
      break;
    case OldCacheOutcome::Kind::Moved:
      log_line("moved the engine's cache from " + old_cache.string() + " to " +
               cache_folder.string());
      break;
    case OldCacheOutcome::Kind::Removed:
      log_line("removed the engine's old cache in " + old_cache.string() +
               " (not moved: " + outcome.detail + "); the engine builds a new one");
      break;
  }
}

}  // namespace

glib::ObjectPtr<WebKitWebContext> create_web_context(const std::filesystem::path& profile_folder,
                                                     const std::filesystem::path& cache_folder,
                                                     const TrustedHostCertificate* trusted) {
  // Runs before the data manager names the cache folder, so the engine starts on the moved cache
  // rather than beside it.
  move_cache_out_of_profile(profile_folder, cache_folder);
  // The user's data (storage, cookies) stays in the profile folder; what the
  // engine can rebuild goes to the cache folder.
  const std::string data = (profile_folder / "data").string();
  const std::string cache = cache_folder.string();
  auto manager = glib::adopt(WEBKIT_WEBSITE_DATA_MANAGER(webkit_website_data_manager_new(
      "base-data-directory", data.c_str(), "base-cache-directory", cache.c_str(), nullptr)));
  // Turns on the engine's tracking prevention for this profile.
  webkit_website_data_manager_set_itp_enabled(manager.get(), TRUE);
  // Without this the engine keeps cookies in memory only.
  const std::string cookies = (profile_folder / "cookies.sqlite").string();
  webkit_cookie_manager_set_persistent_storage(
      webkit_website_data_manager_get_cookie_manager(manager.get()), cookies.c_str(),
      WEBKIT_COOKIE_PERSISTENT_STORAGE_SQLITE);

  auto context = glib::adopt(webkit_web_context_new_with_website_data_manager(manager.get()));
  std::vector<std::string> languages = preferred_languages(g_get_language_names());
  // With no usable names (only "C", say), the engine's default languages are left alone.
  if (!languages.empty()) {
    std::vector<const char*> list;
    for (const auto& language : languages) list.push_back(language.c_str());
    // The engine takes a null-terminated array. The pointers point into `languages`, which lives
    // until this function returns.
    list.push_back(nullptr);
    webkit_web_context_set_preferred_languages(context.get(), list.data());
  }
  enable_spell_checking(context.get());
  // The folder is duplicated into the context and freed with it by g_free, so the returned path
  // does not depend on `profile_folder` staying alive.
  g_object_set_data_full(G_OBJECT(context.get()), kProfileFolderKey,
                         g_strdup(profile_folder.c_str()), g_free);
  register_page_schemes(context.get());
  if (trusted != nullptr) {
    // The certificate is accepted for this one host only; other hosts keep the normal checks.
    webkit_web_context_allow_tls_certificate_for_host(context.get(), trusted->certificate.get(),
                                                      trusted->host.c_str());
  }
  return context;
}

}  // namespace zentario::host::linux
