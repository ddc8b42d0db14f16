// What the X server knows of a window: its size and the size hints its
// client set (kept apart from other code because Xlib's macros clash).
#pragma once

#include <gtk/gtk.h>

struct X11WindowFacts {
  int width = 0;
  int height = 0;
  bool has_min_size = false;
  int min_width = 0;
  int min_height = 0;
};

bool read_x11_window(GtkWindow* window, X11WindowFacts* facts);

// A real pointer click at (x, y) of the window, through the XTest extension
// (button 3 is the right button).
bool click_x11_window(GtkWindow* window, int x, int y, unsigned button = 1);

// Pointer steps through the XTest extension, for drags between windows:
// move to (x, y) of the window, press or release the first button.
void move_pointer_x11(GtkWindow* window, int x, int y);
void press_button_x11(GtkWindow* window, bool press);
