// Hands an address to the desktop's default handler for its scheme through
// GIO (the x-scheme-handler/<scheme> association of mimeapps.list).
#include <gio/gio.h>

#include <memory>
#include <string>

#include "base/linux/glib_ptr.h"
#include "opener/external_opener.h"

namespace zentario::opener {
namespace {

class GioOpener final : public ExternalOpener {
 public:
  Expected<void> open(std::string_view target) override {
    const std::string uri(target);
    if (!is_single_argument(uri)) return make_error("Not an address to open: " + uri);
    GError* raw_error = nullptr;
    // Synchronous: returns once the handler has been started or refused.
    const gboolean launched = g_app_info_launch_default_for_uri(uri.c_str(), nullptr, &raw_error);
    const glib::ErrorPtr error(raw_error);
    if (launched) return {};
    return make_error(error ? error->message : "No application to open " + uri);
  }
};

}  // namespace

std::unique_ptr<ExternalOpener> create_system_opener() { return std::make_unique<GioOpener>(); }

}  // namespace zentario::opener
