/*
 * Decides at start whether this process takes the application's session-bus name or meets an
 * instance already running. take_or_ask creates a GtkApplication as a service and exports the
 * Present method at the object path before trying to register. When the name is taken, it looks up
 * the owner and calls Present on it, retrying while the owner vanishes mid-way. nullopt means run
 * on, as owner or without the bus; a MetInstance records the owner's process and how it answered.
 * Present calls and GApplication activations both reach present_, and the exported method is
 * withdrawn whenever this process does not end up owning the name.
 */
#include "host/linux/single_instance.h"

#include <chrono>
#include <utility>

#include "base/failure.h"
#include "base/log.h"

namespace zentario::host::linux {
namespace {

// One name serves both as the method this process exports and as the one it calls on the owner.
constexpr char kPresent[] = "Present";
// A holder that leaves while it is being asked makes the start try again.
constexpr int kAttempts = 3;

// g_dbus_connection_call_sync takes its timeout in milliseconds.
int answer_limit_ms() {
  return static_cast<int>(
      std::chrono::duration_cast<std::chrono::milliseconds>(kInstanceAnswerLimit).count());
}

// GApplication's object path for an identifier.
std::string object_path_of(const std::string& identifier) {
  // Example: "org.example.My-App" becomes "/org/example/My_App".
  std::string path = "/" + identifier;
  for (char& c : path) {
    if (c == '.') c = '/';
    if (c == '-') c = '_';
  }
  return path;
}

// Dots stay, as they separate interface name elements: "org.example.My-App" gives
// "org.example.My_App.Instance".
std::string interface_name_of(const std::string& identifier) {
  std::string name = identifier + ".Instance";
  for (char& c : name) {
    if (c == '-') c = '_';
  }
  return name;
}

using NodeInfoPtr = glib::Owned<GDBusNodeInfo, g_dbus_node_info_unref>;

NodeInfoPtr interface_info(const std::string& interface_name) {
  const std::string xml = "<node><interface name='" + interface_name + "'><method name='" +
                          kPresent +
                          "'><arg type='a{sv}' name='platform_data' direction='in'/>"
                          "</method></interface></node>";
  // A parse failure yields null, and then no object is exported.
  return NodeInfoPtr(g_dbus_node_info_new_for_xml(xml.c_str(), nullptr));
}

// The platform data of an activation, as org.freedesktop.Application has it.
GVariant* platform_data(const std::string& token) {
  GVariantBuilder data;
  g_variant_builder_init(&data, G_VARIANT_TYPE("a{sv}"));
  // With no token the dictionary is empty; otherwise the same token goes under both keys.
  if (!token.empty()) {
    g_variant_builder_add(&data, "{sv}", "activation-token", g_variant_new_string(token.c_str()));
    g_variant_builder_add(&data, "{sv}", "desktop-startup-id", g_variant_new_string(token.c_str()));
  }
  return g_variant_builder_end(&data);
}

std::string token_in(GVariant* data) {
  const gchar* token = nullptr;
  // activation-token wins over desktop-startup-id. "&s" borrows the string from `data`, and it is
  // copied into the returned std::string.
  if (g_variant_lookup(data, "activation-token", "&s", &token) ||
      g_variant_lookup(data, "desktop-startup-id", "&s", &token)) {
    return token;
  }
  return {};
}

// A bus call of this start, answered within the limit or failed.
glib::VariantPtr call(GDBusConnection* bus, const char* destination, const char* path,
                      const char* interface_name, const char* method, GVariant* parameters,
                      const GVariantType* reply_type, glib::ErrorPtr& error) {
  GError* raw_error = nullptr;
  // NO_AUTO_START: the call never makes the bus launch a service for the destination.
  glib::VariantPtr reply(g_dbus_connection_call_sync(
      bus, destination, path, interface_name, method, parameters, reply_type,
      G_DBUS_CALL_FLAGS_NO_AUTO_START, answer_limit_ms(), nullptr, &raw_error));
  error.reset(raw_error);
  return reply;
}

std::optional<std::string> name_owner(GDBusConnection* bus, const std::string& name) {
  glib::ErrorPtr error;
  auto reply =
      call(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
           "GetNameOwner", g_variant_new("(s)", name.c_str()), G_VARIANT_TYPE("(s)"), error);
  // Any failure, including the name having no owner any more, gives nullopt, which the start loop
  // treats as the owner gone.
  if (!reply) return std::nullopt;
  const gchar* owner = nullptr;
  g_variant_get(reply.get(), "(&s)", &owner);
  return std::string(owner);
}

std::optional<long> owner_process(GDBusConnection* bus, const std::string& owner) {
  glib::ErrorPtr error;
  auto reply = call(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                    "GetConnectionUnixProcessID", g_variant_new("(s)", owner.c_str()),
                    G_VARIANT_TYPE("(u)"), error);
  // When the bus cannot tell the process, it stays unknown in the MetInstance.
  if (!reply) return std::nullopt;
  guint32 process = 0;
  g_variant_get(reply.get(), "(u)", &process);
  return static_cast<long>(process);
}

// The called connection went away before it answered.
bool owner_gone(const GError* error) {
  return g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_SERVICE_UNKNOWN) ||
         g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_NAME_HAS_NO_OWNER) ||
         g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_NO_REPLY);
}

}  // namespace

SessionBusInstance::SessionBusInstance(std::string identifier, std::string startup_token,
                                       std::function<void(const std::string&)> present)
    : identifier_(std::move(identifier)),
      interface_name_(interface_name_of(identifier_)),
      object_path_(object_path_of(identifier_)),
      startup_token_(std::move(startup_token)),
      present_(std::move(present)) {}

SessionBusInstance::~SessionBusInstance() { stop_answering(); }

// An identifier GLib would reject means no application at all, so application() stays null.
std::optional<MetInstance> SessionBusInstance::take_or_ask() {
  if (!g_application_id_is_valid(identifier_.c_str()) ||
      !g_dbus_is_interface_name(interface_name_.c_str())) {
    log_line("running without a place on the session bus: " + identifier_ +
             " is no application identifier");
    return std::nullopt;
  }
  // A service in GLib's terms: a start that finds the name taken is told so at
  // once, instead of waiting on the owner with GLib's own, long time limit.
  application_ = glib::adopt(gtk_application_new(identifier_.c_str(), G_APPLICATION_IS_SERVICE));
  // Connected before registering so no activation can arrive before it is handled.
  g_signal_connect(application_.get(), "activate", G_CALLBACK(guarded<on_activate_signal>), this);
  GError* raw_error = nullptr;
  bus_ = glib::adopt(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &raw_error));
  glib::ErrorPtr bus_error(raw_error);
  if (!bus_) {
    log_line(std::string("running without a place on the session bus: ") +
             (bus_error ? bus_error->message : "no session bus"));
    // GLib registers it as a lone instance, which the window still joins.
    primary_ = g_application_register(G_APPLICATION(application_.get()), nullptr, nullptr) != FALSE;
    return std::nullopt;
  }

  // The method is there before the name is: whoever finds this process
  // owning the name can ask it.
  const NodeInfoPtr info = interface_info(interface_name_);
  // Static so it outlives every registration; each registration passes its own `this` as user
  // data.
  static const GDBusInterfaceVTable vtable = {
      guarded<&SessionBusInstance::on_method_call>, nullptr, nullptr, {}};
  if (info) {
    // On failure registration_ stays 0, and stop_answering then has nothing to remove.
    registration_ = g_dbus_connection_register_object(
        bus_.get(), object_path_.c_str(), info->interfaces[0], &vtable, this, nullptr, nullptr);
  }

  std::string failure;
  // Each pass tries the name first, then the owner it finds. Example: owners vanish twice and the
  // third registration succeeds, so this process becomes primary.
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    raw_error = nullptr;
    if (g_application_register(G_APPLICATION(application_.get()), nullptr, &raw_error)) {
      primary_ = true;
      return std::nullopt;
    }
    glib::ErrorPtr error(raw_error);
    failure = error ? error->message : "unknown failure";
    const auto owner = name_owner(bus_.get(), identifier_);
    if (!owner) continue;  // gone between the two calls: try to take the name again
    MetInstance met;
    // Another instance owns the name, so this process stops answering Present before reporting
    // what it met.
    if (ask_owner(*owner, met) == Asked::OwnerGone) continue;
    stop_answering();
    return met;
  }
  // All attempts lost the name to owners that kept vanishing, so registration_ is withdrawn and
  // application() stays null.
  stop_answering();
  log_line("running without a place on the session bus: " + failure);
  return std::nullopt;
}

SessionBusInstance::Asked SessionBusInstance::ask_owner(const std::string& owner,
                                                        MetInstance& met) {
  // Looked up before the call, and possibly unknown.
  met.process = owner_process(bus_.get(), owner);
  // Asked by its unique name: the answer comes from the owner just found.
  glib::ErrorPtr error;
  const auto reply =
      call(bus_.get(), owner.c_str(), object_path_.c_str(), interface_name_.c_str(), kPresent,
           g_variant_new("(@a{sv})", platform_data(startup_token_)), G_VARIANT_TYPE("()"), error);
  if (reply) {
    met.answer = MetInstance::Answer::BroughtForward;
  } else if (g_error_matches(error.get(), G_IO_ERROR, G_IO_ERROR_TIMED_OUT)) {
    met.answer = MetInstance::Answer::Silent;
  } else if (owner_gone(error.get())) {
    return Asked::OwnerGone;
  } else {
    // Unknown method, interface or object: not this program.
    met.answer = MetInstance::Answer::Foreign;
  }
  return Asked::Met;
}

void SessionBusInstance::stop_answering() {
  // Zeroed after unregistering so a second call, from the destructor, does nothing.
  if (registration_ != 0 && bus_) g_dbus_connection_unregister_object(bus_.get(), registration_);
  registration_ = 0;
}

void SessionBusInstance::tell_user(const std::string& headline, const std::string& text) {
  // A top-level widget belongs to GTK; it goes with gtk_widget_destroy.
  GtkWidget* dialog = gtk_message_dialog_new(nullptr, GTK_DIALOG_MODAL, GTK_MESSAGE_ERROR,
                                             GTK_BUTTONS_CLOSE, "%s", headline.c_str());
  gtk_message_dialog_format_secondary_text(GTK_MESSAGE_DIALOG(dialog), "%s", text.c_str());
  gtk_window_set_title(GTK_WINDOW(dialog), headline.c_str());
  // Blocks in its own loop until the user closes the dialog.
  gtk_dialog_run(GTK_DIALOG(dialog));
  gtk_widget_destroy(dialog);
}

void SessionBusInstance::on_activate_signal(GApplication* /*application*/, gpointer self) {
  // GtkApplication has handed the activation's token to GDK already.
  auto* instance = static_cast<SessionBusInstance*>(self);
  if (instance->present_) instance->present_(std::string());
}

void SessionBusInstance::on_method_call(GDBusConnection* /*connection*/, const gchar* /*sender*/,
                                        const gchar* /*object_path*/,
                                        const gchar* /*interface_name*/, const gchar* method_name,
                                        GVariant* parameters, GDBusMethodInvocation* invocation,
                                        gpointer self) {
  auto* instance = static_cast<SessionBusInstance*>(self);
  // Any other method reaching this object gets the bus's standard UnknownMethod error.
  if (g_strcmp0(method_name, kPresent) != 0) {
    g_dbus_method_invocation_return_dbus_error(
        invocation, "org.freedesktop.DBus.Error.UnknownMethod", "no such method");
    return;
  }
  // The first and only argument is the platform-data dictionary.
  glib::VariantPtr data(g_variant_get_child_value(parameters, 0));
  if (instance->present_) instance->present_(token_in(data.get()));
  // The reply is sent only after present_ returns, so the caller's call completes once the window
  // has been asked forward; a null value replies with the empty tuple the caller expects.
  g_dbus_method_invocation_return_value(invocation, nullptr);
}

}  // namespace zentario::host::linux
