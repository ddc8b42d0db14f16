// Follows the desktop's dark or light preference: the freedesktop settings
// portal's appearance setting, read and watched over D-Bus, and where there
// is no portal GNOME's own `color-scheme` setting (only if its schema is
// installed). The preference becomes GTK's "prefer dark" setting, which the
// window's own widgets, the web engine (`prefers-color-scheme`) and the
// window shell's `theme` all follow.
#pragma once

#include <gtk/gtk.h>

#include <cstdint>
#include <optional>
#include <string>

#include "base/linux/glib_ptr.h"

namespace zentario::host::linux {

class DesktopColorScheme {
 public:
  // Applies GNOME's setting at once and the portal's when it answers; follows
  // both while this lives.
  DesktopColorScheme();
  ~DesktopColorScheme();
  DesktopColorScheme(const DesktopColorScheme&) = delete;
  DesktopColorScheme& operator=(const DesktopColorScheme&) = delete;

 private:
  void watch_portal();
  void watch_gnome();
  void apply();
  void read_portal(const char* method);
  static void on_portal_answer(GObject* bus, GAsyncResult* result, gpointer self);
  static void on_portal_changed(GDBusConnection* bus, const char* sender, const char* path,
                                const char* interface, const char* signal, GVariant* parameters,
                                gpointer self);
  static void on_gnome_changed(GSettings* settings, const char* key, gpointer self);

  bool user_prefers_dark_ = false;  // the user's GTK setting before any of ours
  std::optional<std::uint32_t> portal_;
  std::optional<std::string> gnome_;
  glib::ObjectPtr<GDBusConnection> bus_;
  guint subscription_ = 0;
  glib::ObjectPtr<GCancellable> cancellable_;
  glib::ObjectPtr<GSettings> gnome_settings_;
};

}  // namespace zentario::host::linux
