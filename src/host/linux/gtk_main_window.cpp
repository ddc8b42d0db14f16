/*
 * Builds the main window: a WebKitWebView made with its content manager, fixed engine settings and
 * an autoplay policy, wired to page messages, the navigation gate, file drops and zoom-blocking
 * handlers, then put in a titled, sized GtkWindow that loads the start address. The destructor and
 * the window's destroy signal share window_: whichever comes first clears it, so the window is
 * destroyed once, and on_closed runs only when GTK destroys the window, not when the object is
 * deleted first.
 */
#include "host/linux/gtk_main_window.h"

#include <utility>

#include "host/linux/file_drop.h"
#include "host/linux/gobject_ptr.h"
#include "host/linux/navigation_gate.h"
#include "host/linux/user_content.h"

namespace zentario::host::linux_host {

namespace {

GObjectPtr<WebKitSettings> engine_settings() {
  auto settings = adopt(webkit_settings_new());
  webkit_settings_set_enable_developer_extras(settings.get(), FALSE);
  webkit_settings_set_enable_javascript(settings.get(), TRUE);
  webkit_settings_set_media_playback_requires_user_gesture(settings.get(), FALSE);
  return settings;
}

// Zoom stays at 100 %: Ctrl+wheel and Ctrl+plus/minus are swallowed here.
gboolean on_scroll(GtkWidget* /*view*/, GdkEventScroll* event, gpointer /*data*/) {
  // Returning TRUE stops the event, so the view never sees a Ctrl+wheel; plain scrolling passes
  // on.
  return (event->state & GDK_CONTROL_MASK) != 0 ? TRUE : FALSE;
}

gboolean on_key_press(GtkWidget* /*view*/, GdkEventKey* event, gpointer /*data*/) {
  // Without Ctrl every key goes to the page; with Ctrl, only the zoom keys, on the main keyboard
  // and the keypad, are swallowed.
  if ((event->state & GDK_CONTROL_MASK) == 0) return FALSE;
  switch (event->keyval) {
    case GDK_KEY_plus:
    case GDK_KEY_equal:
    case GDK_KEY_minus:
    case GDK_KEY_KP_Add:
    case GDK_KEY_KP_Subtract:
      return TRUE;
    default:
      return FALSE;
  }
}

// The page asked to close its window: only the view goes; the window stays,
// empty, until the user closes it.
void on_close_request(WebKitWebView* view, gpointer /*data*/) {
  gtk_widget_destroy(GTK_WIDGET(view));
}

void set_icon(GtkWindow* window, const WindowIcon& icon) {
  // The pixels are packed RGBA, four bytes each: a 16×16 icon needs at least 1024 bytes, and a
  // shorter buffer or a zero side leaves the default icon.
  if (icon.width == 0 || icon.height == 0 ||
      icon.rgba.size() < std::size_t{icon.width} * icon.height * 4)
    return;
  GBytesPtr pixels(g_bytes_new(icon.rgba.data(), icon.rgba.size()));
  // Rows are width*4 bytes apart, with an alpha channel and 8 bits a sample, matching the packed
  // layout checked above.
  auto pixbuf = adopt(gdk_pixbuf_new_from_bytes(
      pixels.get(), GDK_COLORSPACE_RGB, TRUE, 8, static_cast<int>(icon.width),
      static_cast<int>(icon.height), static_cast<int>(icon.width * 4)));
  gtk_window_set_icon(window, pixbuf.get());
}

}  // namespace

MainWindow::MainWindow(WebKitWebContext* context, WindowOptions options,
                       std::function<void()> on_closed)
    : web_view_(
          std::make_shared<WebViewGtk>(options.label, std::move(options.hooks), options.address)),
      on_closed_(std::move(on_closed)) {
  auto content = create_page_content(options.page_scripts);
  auto settings = engine_settings();
  auto policies =
      adopt(webkit_website_policies_new_with_policies("autoplay", WEBKIT_AUTOPLAY_ALLOW, nullptr));
  auto* view = WEBKIT_WEB_VIEW(g_object_new(
      WEBKIT_TYPE_WEB_VIEW, "web-context", context, "user-content-manager", content.get(),
      "settings", settings.get(), "website-policies", policies.get(), nullptr));
  web_view_->attach(view);
  connect_page_messages(content.get(), web_view_.get());
  connect_navigation_gate(view, web_view_.get());
  intercept_file_drops(view, web_view_.get());
  g_signal_connect(view, "close", G_CALLBACK(on_close_request), nullptr);
  g_signal_connect(view, "scroll-event", G_CALLBACK(on_scroll), nullptr);
  g_signal_connect(view, "key-press-event", G_CALLBACK(on_key_press), nullptr);

  window_ = GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL));
  gtk_window_set_title(window_, options.title.c_str());
  gtk_window_set_default_size(window_, options.width, options.height);
  GdkGeometry hints{};
  hints.min_width = options.min_width;
  hints.min_height = options.min_height;
  gtk_window_set_geometry_hints(window_, nullptr, &hints, GDK_HINT_MIN_SIZE);
  if (options.icon) set_icon(window_, *options.icon);
  g_signal_connect(window_, "destroy", G_CALLBACK(on_window_destroy), this);
  gtk_container_add(GTK_CONTAINER(window_), GTK_WIDGET(view));
  gtk_widget_show_all(GTK_WIDGET(window_));
  gtk_widget_grab_focus(GTK_WIDGET(view));
  webkit_web_view_load_uri(view, options.address.c_str());
}

MainWindow::~MainWindow() {
  if (window_ == nullptr) return;
  // Disconnecting first keeps on_window_destroy from running during this destroy, so on_closed
  // does not fire for a window the owner deletes itself.
  g_signal_handlers_disconnect_by_data(window_, this);
  gtk_widget_destroy(GTK_WIDGET(window_));
  window_ = nullptr;
}

void MainWindow::on_window_destroy(GtkWidget* /*widget*/, gpointer self) {
  auto* window = static_cast<MainWindow*>(self);
  // Cleared so the destructor, run later, does not destroy the window a second time.
  window->window_ = nullptr;
  if (window->on_closed_) window->on_closed_();
}

}  // namespace zentario::host::linux_host
