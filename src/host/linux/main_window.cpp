/*
 * Builds a top-level window around one WebKit view and tracks its normal bounds and maximised
 * state so that placement() can be saved and restored. The constructor connects the view to the
 * page-script, navigation, file-drop, context-menu and find-bar helpers. It then places the window
 * from the saved placement, fitted to the current monitors, shows it and starts the load.
 * Configure events restart a short timer, and the timer's expiry and the delete event copy the
 * normal bounds into placement_; window-state events update the maximised flag. The destroy
 * handler stops the timer, drops the downloads helper, clears window_ and runs on_closed_.
 */
#include "host/linux/main_window.h"

#ifdef GDK_WINDOWING_WAYLAND
#include <gdk/gdkwayland.h>
#endif

#include <utility>
#include <vector>

#include "base/failure.h"
#include "base/linux/glib_ptr.h"
#include "host/linux/browser_keys.h"
#include "host/linux/color_scheme.h"
#include "host/linux/context_menu.h"
#include "host/linux/file_drop.h"
#include "host/linux/find_bar.h"
#include "host/linux/navigation_gate.h"
#include "host/linux/render_path.h"
#include "host/linux/user_content.h"

namespace zentario::host::linux {

namespace {

// The render path is applied before the other settings. Developer tools are off and JavaScript is
// on. Media may start without a user gesture, which the autoplay policy built in the constructor
// also allows.
glib::ObjectPtr<WebKitSettings> engine_settings(RenderPath render_path) {
  auto settings = glib::adopt(webkit_settings_new());
  apply_render_path(render_path, settings.get());
  webkit_settings_set_enable_developer_extras(settings.get(), FALSE);
  webkit_settings_set_enable_javascript(settings.get(), TRUE);
  webkit_settings_set_media_playback_requires_user_gesture(settings.get(), FALSE);
  return settings;
}

// The page asked to close its window: only the view goes; the window stays,
// empty, until the user closes it.
void on_close_request(WebKitWebView* /*view*/, gpointer find_bar) {
  // The window holds the find bar's container (see the constructor), so destroying it empties the
  // window while window_ itself stays.
  gtk_widget_destroy(static_cast<FindBar*>(find_bar)->container());
}

void set_icon(GtkWindow* window, const WindowIcon& icon) {
  // A zero side, or fewer bytes than width × height × 4 (one byte per RGBA channel), leaves the
  // window without an icon. For example, a 16×16 icon needs at least 1024 bytes.
  if (icon.width == 0 || icon.height == 0 ||
      icon.rgba.size() < std::size_t{icon.width} * icon.height * 4)
    return;
  // g_bytes_new copies the pixels, so the pixbuf does not depend on `icon` outliving this call.
  glib::BytesPtr pixels(g_bytes_new(icon.rgba.data(), icon.rgba.size()));
  // The pixbuf uses eight bits per channel with alpha, and each row is packed at exactly width × 4
  // bytes.
  auto pixbuf = glib::adopt(gdk_pixbuf_new_from_bytes(
      pixels.get(), GDK_COLORSPACE_RGB, TRUE, 8, static_cast<int>(icon.width),
      static_cast<int>(icon.height), static_cast<int>(icon.width * 4)));
  gtk_window_set_icon(window, pixbuf.get());
}

// The monitors' work areas, the primary's first.
std::vector<ScreenRect> work_areas(GdkDisplay* display) {
  std::vector<ScreenRect> areas;
  GdkMonitor* primary = gdk_display_get_primary_monitor(display);
  auto add = [&areas](GdkMonitor* monitor) {
    GdkRectangle area{};
    gdk_monitor_get_workarea(monitor, &area);
    areas.push_back({area.x, area.y, area.width, area.height});
  };
  // With no primary monitor named, the list is just the monitors in index order.
  if (primary != nullptr) add(primary);
  for (int i = 0; i < gdk_display_get_n_monitors(display); ++i) {
    GdkMonitor* monitor = gdk_display_get_monitor(display, i);
    // Skipping the primary here keeps it from being listed twice.
    if (monitor != primary) add(monitor);
  }
  return areas;
}

// A Wayland compositor places windows itself and tells a client nothing of
// where they are; the frame is known only once the window is shown.
Screens screens_of(GdkDisplay* display) {
  Screens screens;
  screens.work_areas = work_areas(display);
#ifdef GDK_WINDOWING_WAYLAND
  // Without Wayland support compiled in, this keeps the default that Screens gives it.
  screens.global_positions = !GDK_IS_WAYLAND_DISPLAY(display);
#endif
  return screens;
}

// States whose size and position are the desktop's, not the user's.
// How long the window must stay still before its bounds are taken.
constexpr guint kSettleMilliseconds = 250;

// record_normal_bounds reads nothing while any of these bits is set, so a maximised, fullscreen,
// minimised or tiled size never replaces the saved normal one.
constexpr auto kNotNormal =
    static_cast<GdkWindowState>(GDK_WINDOW_STATE_MAXIMIZED | GDK_WINDOW_STATE_FULLSCREEN |
                                GDK_WINDOW_STATE_ICONIFIED | GDK_WINDOW_STATE_TILED);

}  // namespace

MainWindow::MainWindow(WebKitWebContext* context, GtkApplication* application,
                       RenderPath render_path, WindowOptions options,
                       const std::optional<WindowPlacement>& saved, std::function<void()> on_closed)
    : web_view_(
          std::make_shared<GtkWebView>(options.label, std::move(options.hooks), options.address)),
      on_closed_(std::move(on_closed)),
      color_scheme_(std::make_unique<DesktopColorScheme>()) {
  auto content = create_page_content(options.page_scripts);
  auto settings = engine_settings(render_path);
  auto policies = glib::adopt(
      webkit_website_policies_new_with_policies("autoplay", WEBKIT_AUTOPLAY_ALLOW, nullptr));
  auto* view = WEBKIT_WEB_VIEW(g_object_new(
      WEBKIT_TYPE_WEB_VIEW, "web-context", context, "user-content-manager", content.get(),
      "settings", settings.get(), "website-policies", policies.get(), nullptr));
  web_view_->attach(view, options.slow_first_load);
  connect_page_messages(content.get(), web_view_.get());
  connect_navigation_gate(view, web_view_.get());
  intercept_file_drops(view, web_view_.get());
  connect_context_menu(view, web_view_.get());
  // The find bar is built around the view, and its container, not the bare view, is what goes into
  // the window below.
  find_bar_ = std::make_unique<FindBar>(view, web_view_->frame());
  // The find bar over the page goes with it.
  g_signal_connect(view, "close", G_CALLBACK(guarded<on_close_request>), find_bar_.get());

  window_ = GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL));
  // Before the window maps, so the desktop knows it by the application's identifier.
  if (application != nullptr) gtk_window_set_application(window_, application);
  gtk_window_set_title(window_, options.title.c_str());
  // The monitors are read before the window is shown, because the start placement is needed for
  // the default size and move.
  const Screens screens = screens_of(gtk_widget_get_display(GTK_WIDGET(window_)));
  global_positions_ = screens.global_positions;
  const auto start = decide_start_placement(
      saved, screens, {options.width, options.height, options.min_width, options.min_height});
  gtk_window_set_default_size(window_, start.width, start.height);
  // Without a position, the desktop chooses where the window goes.
  if (start.position) gtk_window_move(window_, start.position->x, start.position->y);
  if (start.maximized) gtk_window_maximize(window_);
  // Seeded from the start placement, so placement() has an answer even if the window closes before
  // any configure event settles.
  placement_ = {start.position, {start.width, start.height}, start.maximized};
  GdkGeometry hints{};
  hints.min_width = options.min_width;
  hints.min_height = options.min_height;
  // This is the only hint set, so the user cannot shrink the window below the option minimums.
  gtk_window_set_geometry_hints(window_, nullptr, &hints, GDK_HINT_MIN_SIZE);
  if (options.icon) set_icon(window_, *options.icon);
  // Every handler gets `this` as data, so the destructor can disconnect them all at once.
  g_signal_connect(window_, "destroy", G_CALLBACK(guarded<on_window_destroy>), this);
  g_signal_connect(window_, "configure-event", G_CALLBACK(guarded<on_configure>), this);
  g_signal_connect(window_, "delete-event", G_CALLBACK(guarded<on_delete>), this);
  g_signal_connect(window_, "window-state-event", G_CALLBACK(guarded<on_state_change>), this);
  gtk_container_add(GTK_CONTAINER(window_), find_bar_->container());
  keys_ = std::make_unique<BrowserKeys>(window_, view, *find_bar_);
  downloads_ = std::make_unique<WebKitDownloads>(context, window_, web_view_.get());
  gtk_widget_show_all(GTK_WIDGET(window_));
  gtk_widget_grab_focus(GTK_WIDGET(view));
  // The load starts last, after the view is in a shown window and has the focus.
  webkit_web_view_load_uri(view, options.address.c_str());
}

MainWindow::~MainWindow() {
  // The timer is stopped first so on_settled cannot run on a destroyed object. Disconnecting by
  // `this` before destroying the window means on_window_destroy, and so on_closed_, does not run
  // from here.
  stop_settling();
  downloads_.reset();
  keys_.reset();
  // window_ is already null when the user closed the window, so there is nothing left to destroy.
  if (window_ == nullptr) return;
  g_signal_handlers_disconnect_by_data(window_, this);
  gtk_widget_destroy(GTK_WIDGET(window_));
  window_ = nullptr;
}

void MainWindow::present() {
  // Once the window is gone, present does nothing.
  if (window_ == nullptr) return;
  gtk_window_deiconify(window_);
  gtk_window_present(window_);
}

gboolean MainWindow::on_configure(GtkWidget* /*widget*/, GdkEventConfigure* /*event*/,
                                  gpointer self) {
  // The manager may report a maximised size before it reports the state, so
  // the bounds are read once the window has settled.
  auto* window = static_cast<MainWindow*>(self);
  if (window->settle_source_ != 0) g_source_remove(window->settle_source_);
  // Each configure event restarts the 250 ms wait. A drag that reports a move every 16 ms is
  // recorded once, 250 ms after it stops.
  window->settle_source_ = g_timeout_add(kSettleMilliseconds, guarded<on_settled>, self);
  return FALSE;
}

gboolean MainWindow::on_settled(gpointer self) {
  auto* window = static_cast<MainWindow*>(self);
  // Cleared before the work, because returning G_SOURCE_REMOVE ends the source and stop_settling
  // must not remove it again.
  window->settle_source_ = 0;
  window->record_normal_bounds();
  return G_SOURCE_REMOVE;
}

gboolean MainWindow::on_delete(GtkWidget* /*widget*/, GdkEvent* /*event*/, gpointer self) {
  // The bounds are taken at close time because destroy stops any pending timer. FALSE lets the
  // close go ahead.
  static_cast<MainWindow*>(self)->record_normal_bounds();
  return FALSE;
}

void MainWindow::record_normal_bounds() {
  if (window_ == nullptr) return;
  GdkWindow* surface = gtk_widget_get_window(GTK_WIDGET(window_));
  // A window not yet realised, or in a desktop-managed state, keeps the last normal bounds
  // recorded.
  if (surface == nullptr || (gdk_window_get_state(surface) & kNotNormal) != 0) return;
  // The outer corner, where gtk_window_move puts it back, and the inner size.
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  gtk_window_get_position(window_, &x, &y);
  gtk_window_get_size(window_, &width, &height);
  // Without global positions only the size is kept, and the position is cleared.
  placement_.position = global_positions_ ? std::optional(ScreenPoint{x, y}) : std::nullopt;
  placement_.size = {width, height};
}

void MainWindow::stop_settling() {
  if (settle_source_ != 0) g_source_remove(settle_source_);
  settle_source_ = 0;
}

gboolean MainWindow::on_state_change(GtkWidget* /*widget*/, GdkEventWindowState* event,
                                     gpointer self) {
  auto* window = static_cast<MainWindow*>(self);
  // Only a change of the maximised bit touches the flag; other state changes leave it as it was.
  if ((event->changed_mask & GDK_WINDOW_STATE_MAXIMIZED) != 0)
    window->placement_.maximized = (event->new_window_state & GDK_WINDOW_STATE_MAXIMIZED) != 0;
  return FALSE;
}

void MainWindow::on_window_destroy(GtkWidget* /*widget*/, gpointer self) {
  auto* window = static_cast<MainWindow*>(self);
  window->stop_settling();
  window->downloads_.reset();
  // A null window_ makes present, record_normal_bounds and the destructor skip the widget that GTK
  // is destroying.
  window->window_ = nullptr;
  if (window->on_closed_) window->on_closed_();
}

}  // namespace zentario::host::linux
