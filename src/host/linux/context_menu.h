// The engine's right-click menu, without items that would do nothing: the
// window has one page, so "Open ... in New Window" hands the address on where
// the web view's new_window hook says (where a link that asks for a new window
// goes), and is left out where it says nowhere, where the hook is absent, and
// for frames, whose address the engine does not give.
#pragma once

#include <webkit2/webkit2.h>

namespace zentario::host::linux {

class GtkWebView;

void connect_context_menu(WebKitWebView* view, GtkWebView* web_view);

}  // namespace zentario::host::linux
