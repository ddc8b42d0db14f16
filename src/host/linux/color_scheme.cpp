#include "host/linux/color_scheme.h"

#include <string_view>

#include "base/failure.h"
#include "host/color_scheme.h"

namespace zentario::host::linux {

namespace {

constexpr char kPortalName[] = "org.freedesktop.portal.Desktop";
constexpr char kPortalPath[] = "/org/freedesktop/portal/desktop";
constexpr char kSettingsInterface[] = "org.freedesktop.portal.Settings";
constexpr char kAppearance[] = "org.freedesktop.appearance";
constexpr char kColorSchemeKey[] = "color-scheme";
constexpr char kGnomeSchema[] = "org.gnome.desktop.interface";
// A portal that is activated on demand may take a while; the window does not
// wait for it (GNOME's setting, read at once, usually says the same).
constexpr int kPortalTimeoutMs = 10000;

constexpr char kPreferDark[] = "gtk-application-prefer-dark-theme";

// The setting's value, unwrapped from the one or two variants around it
// (ReadOne gives "v", the older Read a "v" in a "v").
std::optional<std::uint32_t> color_scheme_value(GVariant* value) {
  glib::VariantPtr inner(g_variant_ref(value));
  for (int depth = 0; depth < 2 && g_variant_is_of_type(inner.get(), G_VARIANT_TYPE_VARIANT);
       ++depth)
    inner.reset(g_variant_get_variant(inner.get()));
  if (!g_variant_is_of_type(inner.get(), G_VARIANT_TYPE_UINT32)) return std::nullopt;
  return g_variant_get_uint32(inner.get());
}

}  // namespace

DesktopColorScheme::DesktopColorScheme() : cancellable_(glib::adopt(g_cancellable_new())) {
  gboolean prefers_dark = FALSE;
  g_object_get(gtk_settings_get_default(), kPreferDark, &prefers_dark, nullptr);
  user_prefers_dark_ = prefers_dark != FALSE;
  watch_gnome();
  apply();
  watch_portal();
}

DesktopColorScheme::~DesktopColorScheme() {
  g_cancellable_cancel(cancellable_.get());
  if (bus_ && subscription_ != 0) g_dbus_connection_signal_unsubscribe(bus_.get(), subscription_);
  if (gnome_settings_) g_signal_handlers_disconnect_by_data(gnome_settings_.get(), this);
}

void DesktopColorScheme::watch_gnome() {
  GSettingsSchemaSource* source = g_settings_schema_source_get_default();
  if (source == nullptr) return;
  // g_settings_new aborts the program on a schema that is not installed.
  glib::Owned<GSettingsSchema, g_settings_schema_unref> schema(
      g_settings_schema_source_lookup(source, kGnomeSchema, TRUE));
  if (!schema || !g_settings_schema_has_key(schema.get(), kColorSchemeKey)) return;
  gnome_settings_ = glib::adopt(g_settings_new_full(schema.get(), nullptr, nullptr));
  const std::string signal = std::string("changed::") + kColorSchemeKey;
  g_signal_connect(gnome_settings_.get(), signal.c_str(), G_CALLBACK(guarded<on_gnome_changed>),
                   this);
  glib::CharsPtr value(g_settings_get_string(gnome_settings_.get(), kColorSchemeKey));
  gnome_ = value ? value.get() : "";
}

void DesktopColorScheme::watch_portal() {
  // Without a session bus there is no portal; GNOME's setting is all there is.
  bus_ = glib::adopt(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr));
  if (!bus_) return;
  // Watching first: a change between the read and the watch is not lost.
  subscription_ = g_dbus_connection_signal_subscribe(
      bus_.get(), kPortalName, kSettingsInterface, "SettingChanged", kPortalPath, kAppearance,
      G_DBUS_SIGNAL_FLAGS_NONE, guarded<on_portal_changed>, this, nullptr);
  read_portal("ReadOne");
}

void DesktopColorScheme::read_portal(const char* method) {
  g_dbus_connection_call(bus_.get(), kPortalName, kPortalPath, kSettingsInterface, method,
                         g_variant_new("(ss)", kAppearance, kColorSchemeKey), G_VARIANT_TYPE("(v)"),
                         G_DBUS_CALL_FLAGS_NONE, kPortalTimeoutMs, cancellable_.get(),
                         guarded<on_portal_answer>, this);
}

void DesktopColorScheme::on_portal_answer(GObject* bus, GAsyncResult* result, gpointer self) {
  GError* raw_error = nullptr;
  glib::VariantPtr answer(
      g_dbus_connection_call_finish(G_DBUS_CONNECTION(bus), result, &raw_error));
  glib::ErrorPtr error(raw_error);
  if (error && g_error_matches(error.get(), G_IO_ERROR, G_IO_ERROR_CANCELLED)) return;
  auto* scheme = static_cast<DesktopColorScheme*>(self);
  // Portals before version 2 have Read only.
  if (error && g_error_matches(error.get(), G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_METHOD)) {
    scheme->read_portal("Read");
    return;
  }
  // No portal, or one without the setting: GNOME's setting stays in force.
  if (!answer) return;
  glib::VariantPtr value(g_variant_get_child_value(answer.get(), 0));
  if (const auto scheme_value = color_scheme_value(value.get())) {
    scheme->portal_ = scheme_value;
    scheme->apply();
  }
}

void DesktopColorScheme::on_portal_changed(GDBusConnection* /*bus*/, const char* /*sender*/,
                                           const char* /*path*/, const char* /*interface*/,
                                           const char* /*signal*/, GVariant* parameters,
                                           gpointer self) {
  if (!g_variant_is_of_type(parameters, G_VARIANT_TYPE("(ssv)"))) return;
  const char* name_space = nullptr;
  const char* key = nullptr;
  GVariant* raw_value = nullptr;
  g_variant_get(parameters, "(&s&sv)", &name_space, &key, &raw_value);
  glib::VariantPtr value(raw_value);
  if (g_strcmp0(name_space, kAppearance) != 0 || g_strcmp0(key, kColorSchemeKey) != 0) return;
  auto* scheme = static_cast<DesktopColorScheme*>(self);
  if (const auto scheme_value = color_scheme_value(value.get())) {
    scheme->portal_ = scheme_value;
    scheme->apply();
  }
}

void DesktopColorScheme::on_gnome_changed(GSettings* settings, const char* key, gpointer self) {
  auto* scheme = static_cast<DesktopColorScheme*>(self);
  glib::CharsPtr value(g_settings_get_string(settings, key));
  scheme->gnome_ = value ? value.get() : "";
  scheme->apply();
}

void DesktopColorScheme::apply() {
  const ColorScheme desktop = desktop_color_scheme(
      portal_, gnome_ ? std::optional<std::string_view>(*gnome_) : std::nullopt);
  const gboolean dark = prefer_dark_setting(desktop, user_prefers_dark_) ? TRUE : FALSE;
  GtkSettings* settings = gtk_settings_get_default();
  gboolean now = FALSE;
  g_object_get(settings, kPreferDark, &now, nullptr);
  if (now != dark) g_object_set(settings, kPreferDark, dark, nullptr);
}

}  // namespace zentario::host::linux
