// Hands an address to the desktop's default handler for its scheme through
// GIO (the x-scheme-handler/<scheme> association of mimeapps.list), with a
// launch context of the program's display, so the handler starts with an
// activation token (DESKTOP_STARTUP_ID and XDG_ACTIVATION_TOKEN, or the
// platform data of a D-Bus activated one) and the desktop lets it come
// forward over the window.
#include <gdk/gdk.h>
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
    // The display GTK opened at start-up, the one the window is on; none in
    // a process without a display, which launches without a context.
    glib::ObjectPtr<GdkAppLaunchContext> context;
    if (GdkDisplay* display = gdk_display_get_default())
      context = glib::adopt(gdk_display_get_app_launch_context(display));
    GError* raw_error = nullptr;
    // Synchronous: returns once the handler has been started or refused.
    const gboolean launched = g_app_info_launch_default_for_uri(
        uri.c_str(), context ? G_APP_LAUNCH_CONTEXT(context.get()) : nullptr, &raw_error);
    const glib::ErrorPtr error(raw_error);
    if (launched) return {};
    return make_error(error ? error->message : "No application to open " + uri);
  }
};

}  // namespace

std::unique_ptr<ExternalOpener> create_system_opener() { return std::make_unique<GioOpener>(); }

}  // namespace zentario::opener
