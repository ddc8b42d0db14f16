// The way back into a child frame. The engine's own script runs
// (webkit_web_view_evaluate_javascript) reach only the top document, so a
// frame's message relay posts with a reply, and the answer to a page message
// goes back through that reply to the relay of the very frame that posted it.
#pragma once

#include <webkit2/webkit2.h>

#include <memory>

#include "host/web_view.h"

namespace zentario::host::linux {

class GtkWebView;

// Wraps one pending reply of the relay (adding a reference) as the page
// message's PageReply. The answer reaches the frame only while the view is
// alive; a reply dropped unanswered lets the engine answer `undefined`, which
// the relay ignores.
PageReply make_page_reply(std::weak_ptr<GtkWebView> view, WebKitScriptMessageReply* reply);

}  // namespace zentario::host::linux
