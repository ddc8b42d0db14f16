// Takes file drags from other applications away from the page and reports
// them to the hook as window drag events (entered, over, dropped, left).
#pragma once

#include <webkit2/webkit2.h>

namespace zentario::host::linux {

class GtkWebView;

// Connects to the view's drag-destination signals ahead of the engine's own
// handlers; the drag's state lives as long as the view.
void intercept_file_drops(WebKitWebView* view, GtkWebView* web_view);

}  // namespace zentario::host::linux
