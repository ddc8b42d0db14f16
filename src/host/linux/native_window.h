// The main window's GTK handles, for the window shell's modules. Owned by the
// engine host; valid while the window exists (the web view may go away
// earlier, when the page closes itself).
#pragma once

#include <gtk/gtk.h>

namespace zentario::host {

struct NativeWindow {
  GtkWindow* window = nullptr;
  GtkWidget* web_view = nullptr;  // null once the page closed itself
};

}  // namespace zentario::host
