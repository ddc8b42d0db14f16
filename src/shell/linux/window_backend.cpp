/*
 * Answers the shell's window, monitor and cursor queries from GTK and GDK, and reports window
 * changes to registered listeners. Sizes and positions that GTK gives in logical pixels are
 * multiplied by the integer scale factor to give physical ones. The constructor connects GTK
 * signals with this as data, and the destructor disconnects them. A weak pointer nulls window_
 * once GTK destroys the window. After that, some queries fall back to defaults, and display()
 * falls back to the default display.
 */
#include <gtk/gtk.h>

#include <memory>
#include <vector>

#include "base/failure.h"
#include "base/linux/glib_ptr.h"
#include "host/color_scheme.h"
#include "host/linux/native_window.h"
#include "shell/platform_backends.h"

namespace zentario::shell {
namespace {

// The monitor's own scale factor is used here, not the window's. For example, a monitor 1920
// logical pixels wide at scale 2 is reported as 3840 wide.
Monitor describe(GdkMonitor* monitor) {
  Monitor out;
  const int scale = gdk_monitor_get_scale_factor(monitor);
  GdkRectangle geometry;
  gdk_monitor_get_geometry(monitor, &geometry);
  GdkRectangle work;
  gdk_monitor_get_workarea(monitor, &work);
  const char* model = gdk_monitor_get_model(monitor);
  // A monitor without a model gets an empty name.
  out.name = model != nullptr ? model : "";
  out.position = {geometry.x * scale, geometry.y * scale};
  out.size = {geometry.width * scale, geometry.height * scale};
  out.work_area_position = {work.x * scale, work.y * scale};
  out.work_area_size = {work.width * scale, work.height * scale};
  out.scale_factor = scale;
  return out;
}

// Reads the main window through GTK; everything in logical pixels there is
// multiplied by the window's scale factor.
class GtkWindowBackend : public WindowBackend {
 public:
  explicit GtkWindowBackend(host::NativeWindow* native) : native_(native) {
    // With no window, no signals are connected and exists() stays false.
    if (native_ != nullptr && native_->window != nullptr) {
      window_ = native_->window;
      g_object_add_weak_pointer(G_OBJECT(window_), reinterpret_cast<gpointer*>(&window_));
      // Each change goes out to page listeners, which may fail alone.
      g_signal_connect(window_, "configure-event", G_CALLBACK(guarded<on_configure>), this);
      g_signal_connect(window_, "focus-in-event", G_CALLBACK(guarded<on_focus_in>), this);
      g_signal_connect(window_, "focus-out-event", G_CALLBACK(guarded<on_focus_out>), this);
      g_signal_connect(window_, "notify::scale-factor", G_CALLBACK(guarded<on_scale>), this);
      g_signal_connect(gtk_settings_get_default(), "notify::gtk-application-prefer-dark-theme",
                       G_CALLBACK(guarded<on_theme>), this);
      g_signal_connect(gtk_settings_get_default(), "notify::gtk-theme-name",
                       G_CALLBACK(guarded<on_theme>), this);
    }
  }
  ~GtkWindowBackend() override {
    if (window_ != nullptr) {
      // Disconnecting by data removes every handler that still points at this object. Removing the
      // weak pointer stops GTK from writing into a freed member.
      g_signal_handlers_disconnect_by_data(window_, this);
      g_object_remove_weak_pointer(G_OBJECT(window_), reinterpret_cast<gpointer*>(&window_));
    }
    // The settings object outlives the backend, so its theme handlers are removed in all cases.
    g_signal_handlers_disconnect_by_data(gtk_settings_get_default(), this);
  }

  bool exists() const override { return window_ != nullptr; }

  // The window's integer scale is returned as a double, and it is 1 when the window is gone.
  double scale_factor() const override { return scale(); }

  PhysicalPosition inner_position() const override {
    GdkWindow* gdk = gdk_window();
    if (gdk == nullptr) return {};
    int x = 0;
    int y = 0;
    // Gives the client area's origin in screen coordinates, without the frame.
    gdk_window_get_origin(gdk, &x, &y);
    return {x * scale(), y * scale()};
  }

  PhysicalPosition outer_position() const override {
    GdkWindow* gdk = gdk_window();
    if (gdk == nullptr) return {};
    GdkRectangle frame;
    // The frame extents include the decorations, so this is the outer corner.
    gdk_window_get_frame_extents(gdk, &frame);
    return {frame.x * scale(), frame.y * scale()};
  }

  PhysicalSize inner_size() const override {
    int width = 0;
    int height = 0;
    gtk_window_get_size(window_, &width, &height);
    return {width * scale(), height * scale()};
  }

  PhysicalSize outer_size() const override {
    GdkWindow* gdk = gdk_window();
    // An unrealized window has no frame, so the inner size stands in for the outer one.
    if (gdk == nullptr) return inner_size();
    GdkRectangle frame;
    gdk_window_get_frame_extents(gdk, &frame);
    return {frame.width * scale(), frame.height * scale()};
  }

  WindowFlags flags() const override {
    WindowFlags flags;
    GdkWindow* gdk = gdk_window();
    const GdkWindowState state = gdk != nullptr ? gdk_window_get_state(gdk) : GdkWindowState{};
    flags.always_on_top = (state & GDK_WINDOW_STATE_ABOVE) != 0;
    flags.closable = gtk_window_get_deletable(window_);
    flags.decorated = gtk_window_get_decorated(window_);
    flags.enabled = gtk_widget_is_sensitive(GTK_WIDGET(window_));
    flags.focused = gtk_window_is_active(window_);
    flags.fullscreen = (state & GDK_WINDOW_STATE_FULLSCREEN) != 0;
    flags.resizable = gtk_window_get_resizable(window_);
    // GTK has no separate maximize switch, so this follows resizable.
    flags.maximizable = flags.resizable;
    flags.maximized = gtk_window_is_maximized(window_);
    flags.minimized = (state & GDK_WINDOW_STATE_ICONIFIED) != 0;
    flags.visible = gtk_widget_get_visible(GTK_WIDGET(window_));
    return flags;
  }

  std::string title() const override {
    const char* title = gtk_window_get_title(window_);
    return title != nullptr ? title : "";
  }

  Theme theme() const override {
    gboolean prefer_dark = FALSE;
    gchar* theme_name = nullptr;
    g_object_get(gtk_settings_get_default(), "gtk-application-prefer-dark-theme", &prefer_dark,
                 "gtk-theme-name", &theme_name, nullptr);
    const glib::CharsPtr name(theme_name);
    // The GTK_THEME variable also counts, the same way the engine's choice for the page does.
    const char* gtk_theme = g_getenv("GTK_THEME");
    // As the web engine tells the page (prefers-color-scheme).
    return host::is_dark_theme(prefer_dark != FALSE, name ? name.get() : "",
                               gtk_theme != nullptr ? gtk_theme : "")
               ? Theme::Dark
               : Theme::Light;
  }

  std::optional<Monitor> current_monitor() const override {
    GdkWindow* gdk = gdk_window();
    // An unrealized window is placed on no monitor yet, so the primary one is given.
    if (gdk == nullptr) return primary_monitor();
    GdkMonitor* monitor = gdk_display_get_monitor_at_window(display(), gdk);
    if (monitor == nullptr) return std::nullopt;
    return describe(monitor);
  }

  std::optional<Monitor> primary_monitor() const override {
    GdkMonitor* monitor = gdk_display_get_primary_monitor(display());
    // When the display names no primary monitor, the first one is used, if there is any.
    if (monitor == nullptr && gdk_display_get_n_monitors(display()) > 0) {
      monitor = gdk_display_get_monitor(display(), 0);
    }
    if (monitor == nullptr) return std::nullopt;
    return describe(monitor);
  }

  std::optional<Monitor> monitor_from_point(double x, double y) const override {
    // Bounds are half-open in physical pixels. With one monitor at x 0 and 1920 wide, x = 1920
    // falls on the next monitor.
    for (const Monitor& monitor : available_monitors()) {
      if (x >= monitor.position.x && y >= monitor.position.y &&
          x < monitor.position.x + monitor.size.width &&
          y < monitor.position.y + monitor.size.height) {
        return monitor;
      }
    }
    return std::nullopt;
  }

  std::vector<Monitor> available_monitors() const override {
    std::vector<Monitor> monitors;
    const int count = gdk_display_get_n_monitors(display());
    for (int i = 0; i < count; ++i)
      monitors.push_back(describe(gdk_display_get_monitor(display(), i)));
    return monitors;
  }

  std::optional<PhysicalPosition> cursor_position() const override {
    GdkSeat* seat = gdk_display_get_default_seat(display());
    GdkDevice* pointer = seat != nullptr ? gdk_seat_get_pointer(seat) : nullptr;
    if (pointer == nullptr) return std::nullopt;
    int x = 0;
    int y = 0;
    // The pointer position comes in logical screen coordinates.
    gdk_device_get_position(pointer, nullptr, &x, &y);
    return PhysicalPosition{x * scale(), y * scale()};
  }

  void toggle_maximize() override {
    if (gtk_window_is_maximized(window_)) {
      gtk_window_unmaximize(window_);
    } else {
      gtk_window_maximize(window_);
    }
  }

  bool webview_exists() const override {
    return native_ != nullptr && native_->web_view != nullptr && window_ != nullptr;
  }

  PhysicalPosition webview_position() const override {
    int x = 0;
    int y = 0;
    // Gives the web view's top-left corner relative to the window, in logical pixels, before
    // scaling.
    gtk_widget_translate_coordinates(native_->web_view, GTK_WIDGET(window_), 0, 0, &x, &y);
    return {x * scale(), y * scale()};
  }

  PhysicalSize webview_size() const override {
    GtkAllocation allocation;
    gtk_widget_get_allocation(native_->web_view, &allocation);
    return {allocation.width * scale(), allocation.height * scale()};
  }

  void on_change(std::function<void(WindowChange)> listener) override {
    // Listeners are only added, never removed. They are called in the order they were added.
    listeners_.push_back(std::move(listener));
  }

 private:
  int scale() const {
    // 1 when the window is gone, so sizes pass through unscaled.
    return window_ != nullptr ? gtk_widget_get_scale_factor(GTK_WIDGET(window_)) : 1;
  }
  GdkWindow* gdk_window() const {
    return window_ != nullptr ? gtk_widget_get_window(GTK_WIDGET(window_)) : nullptr;
  }
  GdkDisplay* display() const {
    return window_ != nullptr ? gtk_widget_get_display(GTK_WIDGET(window_))
                              : gdk_display_get_default();
  }
  void notify(WindowChange change) {
    for (const auto& listener : listeners_) listener(change);
  }

  // Each configure event is compared with the last one seen, and a move and a resize are reported
  // separately. last_ starts at -1,-1, so the first event reports both unless the window is at
  // exactly those values. The stored values are the event's own values, unscaled.
  static gboolean on_configure(GtkWidget*, GdkEventConfigure* event, gpointer self) {
    auto* backend = static_cast<GtkWindowBackend*>(self);
    if (event->x != backend->last_.x || event->y != backend->last_.y) {
      backend->notify(WindowChange::Moved);
    }
    if (event->width != backend->last_size_.width || event->height != backend->last_size_.height) {
      backend->notify(WindowChange::Resized);
    }
    backend->last_ = {event->x, event->y};
    backend->last_size_ = {event->width, event->height};
    // Returning FALSE lets GTK go on with its own handling of the event.
    return FALSE;
  }
  static gboolean on_focus_in(GtkWidget*, GdkEvent*, gpointer self) {
    static_cast<GtkWindowBackend*>(self)->notify(WindowChange::Focused);
    return FALSE;
  }
  static gboolean on_focus_out(GtkWidget*, GdkEvent*, gpointer self) {
    static_cast<GtkWindowBackend*>(self)->notify(WindowChange::Blurred);
    return FALSE;
  }
  static void on_scale(GObject*, GParamSpec*, gpointer self) {
    static_cast<GtkWindowBackend*>(self)->notify(WindowChange::ScaleFactorChanged);
  }
  // Both theme properties come here, and either of them changing reports ThemeChanged.
  static void on_theme(GObject*, GParamSpec*, gpointer self) {
    static_cast<GtkWindowBackend*>(self)->notify(WindowChange::ThemeChanged);
  }

  host::NativeWindow* native_;
  GtkWindow* window_ = nullptr;  // cleared by GTK when the window is destroyed
  // The last position and size seen from configure events, in the event's units.
  PhysicalPosition last_{-1, -1};
  PhysicalSize last_size_{-1, -1};
  std::vector<std::function<void(WindowChange)>> listeners_;
};

}  // namespace

std::shared_ptr<WindowBackend> make_window_backend(host::NativeWindow* window) {
  return std::make_shared<GtkWindowBackend>(window);
}

}  // namespace zentario::shell
