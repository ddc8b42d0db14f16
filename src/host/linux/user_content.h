// The user content of the web view: the host's `ipc` global and message
// relay, then the window's page scripts, in every frame at document start.
#pragma once

#include <webkit2/webkit2.h>

#include <vector>

#include "base/linux/glib_ptr.h"
#include "host/web_view.h"

namespace zentario::host::linux {

class GtkWebView;

// The host's isolated script world: page scripts share the DOM with it but
// none of its objects.
inline constexpr char kHostWorld[] = "zentario-host";

glib::ObjectPtr<WebKitUserContentManager> create_page_content(
    const std::vector<PageScript>& page_scripts);

// Delivers the relay's messages to web_view's page_message hook.
void connect_page_messages(WebKitUserContentManager* content, GtkWebView* web_view);

}  // namespace zentario::host::linux
