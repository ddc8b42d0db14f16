#include "x11_window.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <gdk/gdkx.h>

bool read_x11_window(GtkWindow* window, X11WindowFacts* facts) {
  GdkWindow* gdk_window = gtk_widget_get_window(GTK_WIDGET(window));
  if (gdk_window == nullptr) return false;
  Display* display = GDK_DISPLAY_XDISPLAY(gdk_window_get_display(gdk_window));
  Window xid = GDK_WINDOW_XID(gdk_window);
  XWindowAttributes attributes{};
  if (XGetWindowAttributes(display, xid, &attributes) == 0) return false;
  facts->width = attributes.width;
  facts->height = attributes.height;
  XSizeHints hints{};
  long supplied = 0;
  if (XGetWMNormalHints(display, xid, &hints, &supplied) == 0) return false;
  facts->has_min_size = (hints.flags & PMinSize) != 0;
  facts->min_width = hints.min_width;
  facts->min_height = hints.min_height;
  return true;
}

bool click_x11_window(GtkWindow* window, int x, int y, unsigned button) {
  GdkWindow* gdk_window = gtk_widget_get_window(GTK_WIDGET(window));
  if (gdk_window == nullptr) return false;
  int origin_x = 0;
  int origin_y = 0;
  gdk_window_get_origin(gdk_window, &origin_x, &origin_y);
  Display* display = GDK_DISPLAY_XDISPLAY(gdk_window_get_display(gdk_window));
  XTestFakeMotionEvent(display, -1, origin_x + x, origin_y + y, CurrentTime);
  XTestFakeButtonEvent(display, button, True, 50);
  XTestFakeButtonEvent(display, button, False, 100);
  XFlush(display);
  return true;
}

void move_pointer_x11(GtkWindow* window, int x, int y) {
  GdkWindow* gdk_window = gtk_widget_get_window(GTK_WIDGET(window));
  int origin_x = 0;
  int origin_y = 0;
  gdk_window_get_origin(gdk_window, &origin_x, &origin_y);
  Display* display = GDK_DISPLAY_XDISPLAY(gdk_window_get_display(gdk_window));
  XTestFakeMotionEvent(display, -1, origin_x + x, origin_y + y, CurrentTime);
  XFlush(display);
}

void press_button_x11(GtkWindow* window, bool press) {
  GdkWindow* gdk_window = gtk_widget_get_window(GTK_WIDGET(window));
  Display* display = GDK_DISPLAY_XDISPLAY(gdk_window_get_display(gdk_window));
  XTestFakeButtonEvent(display, 1, press ? True : False, CurrentTime);
  XFlush(display);
}
