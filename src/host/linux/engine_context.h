// The engine's web context: profile storage, cookies, tracking prevention,
// languages, the page schemes and the demo build's trusted certificate.
#pragma once

#include <webkit2/webkit2.h>

#include <filesystem>
#include <string>
#include <vector>

#include "base/expected.h"
#include "base/linux/glib_ptr.h"

namespace zentario::host::linux {

struct TrustedHostCertificate {
  std::string host;
  glib::ObjectPtr<GTlsCertificate> certificate;
};

// Loads a PEM certificate; fails with GLib's error text.
Expected<glib::ObjectPtr<GTlsCertificate>> load_certificate(const std::filesystem::path& pem_file);

// The user's preferred languages in the engine's form ("en-US"), most
// preferred first, from GLib's list of locale names ("en_US.UTF-8", "en",
// "C"): encodings and modifiers dropped, "C" and "POSIX" skipped.
std::vector<std::string> preferred_languages(const char* const* locale_names);

// The profile folder a context made by create_web_context keeps its data in.
std::filesystem::path context_profile_folder(WebKitWebContext* context);

// A context whose data (storage, cookies) is in `profile_folder` and whose
// disk cache is in `cache_folder` (see host/linux/cache_folder.h), an earlier
// version's cache moved there first.
glib::ObjectPtr<WebKitWebContext> create_web_context(const std::filesystem::path& profile_folder,
                                                     const std::filesystem::path& cache_folder,
                                                     const TrustedHostCertificate* trusted);

}  // namespace zentario::host::linux
