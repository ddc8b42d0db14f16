// A desktop settings portal for tests: owns org.freedesktop.portal.Desktop on
// the session bus and answers org.freedesktop.portal.Settings for the
// appearance setting `color-scheme`, and signals changes when told to on its
// standard input.
//
// Usage: fake_portal [--color-scheme N] [--read-only] [--no-appearance]
//   --read-only      has Read only, as portals before version 2
//   --no-appearance  knows no appearance setting (answers NotFound)
// Output lines: "ready" once the name is owned; "read <method>" per read.
// Input lines:  "set <N>"  changes the value and emits SettingChanged, then
//               prints "done"; "quit".
#include <gio/gio.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/linux/glib_ptr.h"

using namespace zentario;

namespace {

// main registers the first interface of this node, so the object answers exactly these three
// reads, the change signal and the version property.
constexpr const char* kIntrospection = R"(
<node>
  <interface name="org.freedesktop.portal.Settings">
    <method name="ReadAll">
      <arg type="as" direction="in"/><arg type="a{sa{sv}}" direction="out"/>
    </method>
    <method name="Read">
      <arg type="s" direction="in"/><arg type="s" direction="in"/>
      <arg type="v" direction="out"/>
    </method>
    <method name="ReadOne">
      <arg type="s" direction="in"/><arg type="s" direction="in"/>
      <arg type="v" direction="out"/>
    </method>
    <signal name="SettingChanged">
      <arg type="s"/><arg type="s"/><arg type="v"/>
    </signal>
    <property name="version" type="u" access="read"/>
  </interface>
</node>)";

// The same path serves both for registering the object and as the source of SettingChanged.
constexpr char kPath[] = "/org/freedesktop/portal/desktop";
constexpr char kInterface[] = "org.freedesktop.portal.Settings";

// Shared by the method, property and input handlers through their user data. color_scheme is what
// every read returns and what a "set" line replaces.
struct Portal {
  glib::ObjectPtr<GDBusConnection> connection;
  glib::MainLoopPtr loop;
  guint32 color_scheme = 0;
  // Makes ReadOne answer UnknownMethod and sets the version property to 1 instead of 2.
  bool read_only = false;
  // When false, ReadAll returns an empty table and Read or ReadOne answer NotFound.
  bool appearance = true;
};

// Flushing after each line lets a test reading the pipe see it at once instead of when the buffer
// fills.
void say(const std::string& line) {
  std::printf("%s\n", line.c_str());
  std::fflush(stdout);
}

void on_method(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* method,
               GVariant* parameters, GDBusMethodInvocation* invocation, gpointer data) {
  auto& portal = *static_cast<Portal*>(data);
  // Every call is logged before it is answered, refusals included, so a test can see a client try
  // ReadOne and then fall back to Read.
  say(std::string("read ") + method);
  // ReadAll ignores its namespace patterns and always answers with the whole table.
  if (std::strcmp(method, "ReadAll") == 0) {
    GVariantBuilder all;
    g_variant_builder_init(&all, G_VARIANT_TYPE("a{sa{sv}}"));
    if (portal.appearance) {
      // Opens the dictionary entry, then its inner a{sv}. The two closes below end them in reverse
      // order.
      g_variant_builder_open(&all, G_VARIANT_TYPE("{sa{sv}}"));
      g_variant_builder_add(&all, "s", "org.freedesktop.appearance");
      g_variant_builder_open(&all, G_VARIANT_TYPE("a{sv}"));
      g_variant_builder_add(&all, "{sv}", "color-scheme",
                            g_variant_new_uint32(portal.color_scheme));
      g_variant_builder_close(&all);
      g_variant_builder_close(&all);
    }
    // Passing the builder to g_variant_new for an array position ends the builder into the reply
    // tuple.
    g_dbus_method_invocation_return_value(invocation, g_variant_new("(a{sa{sv}})", &all));
    return;
  }
  // The introspection still lists ReadOne, but in read-only mode it is answered the way a portal
  // lacking it would answer.
  if (std::strcmp(method, "ReadOne") == 0 && portal.read_only) {
    g_dbus_method_invocation_return_dbus_error(
        invocation, "org.freedesktop.DBus.Error.UnknownMethod", "No such method");
    return;
  }
  const char* name_space = nullptr;
  const char* key = nullptr;
  // &s borrows the strings from parameters, so nothing here is freed. Read and ReadOne share the
  // (ss) signature.
  g_variant_get(parameters, "(&s&s)", &name_space, &key);
  // Only org.freedesktop.appearance with key color-scheme is known. Any other pair gets the
  // portal's NotFound error.
  if (!portal.appearance || std::strcmp(name_space, "org.freedesktop.appearance") != 0 ||
      std::strcmp(key, "color-scheme") != 0) {
    g_dbus_method_invocation_return_dbus_error(invocation, "org.freedesktop.portal.Error.NotFound",
                                               "Requested setting not found");
    return;
  }
  // For ReadOne the reply is (v) holding the uint32. For Read it becomes (v) holding a v holding
  // the uint32.
  GVariant* value = g_variant_new_uint32(portal.color_scheme);
  // Read wraps the value in one more variant.
  if (std::strcmp(method, "Read") == 0) value = g_variant_new_variant(value);
  g_dbus_method_invocation_return_value(invocation, g_variant_new("(v)", value));
}

// The only property is version, so the property name is not checked.
GVariant* on_property(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*,
                      GError**, gpointer data) {
  return g_variant_new_uint32(static_cast<Portal*>(data)->read_only ? 1 : 2);
}

// Reads one line per wakeup. End of input or a read error ends the loop and drops this watch.
gboolean on_input(GIOChannel* channel, GIOCondition, gpointer data) {
  auto& portal = *static_cast<Portal*>(data);
  gchar* raw = nullptr;
  const bool got =
      g_io_channel_read_line(channel, &raw, nullptr, nullptr, nullptr) == G_IO_STATUS_NORMAL;
  const glib::CharsPtr read(raw);
  if (!got) {
    g_main_loop_quit(portal.loop.get());
    return G_SOURCE_REMOVE;
  }
  std::string line(read.get());
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
  // rfind at position 0 is a prefix test. For example, "set 1" stores 1, and text that is not a
  // number stores 0.
  if (line.rfind("set ", 0) == 0) {
    portal.color_scheme = static_cast<guint32>(std::strtoul(line.c_str() + 4, nullptr, 10));
    g_dbus_connection_emit_signal(
        portal.connection.get(), nullptr, kPath, kInterface, "SettingChanged",
        g_variant_new("(ssv)", "org.freedesktop.appearance", "color-scheme",
                      g_variant_new_uint32(portal.color_scheme)),
        nullptr);
    // Flushing before "done" puts the signal on the bus before the test is told the change was
    // made.
    g_dbus_connection_flush_sync(portal.connection.get(), nullptr, nullptr);
    say("done");
  } else if (line == "quit") {
    g_main_loop_quit(portal.loop.get());
  }
  // Unknown lines are ignored and the watch stays.
  return G_SOURCE_CONTINUE;
}

}  // namespace

int main(int argc, char** argv) {
  Portal portal;
  // Unknown arguments are skipped, and so is a trailing --color-scheme without a value.
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--color-scheme") == 0 && i + 1 < argc) {
      portal.color_scheme = static_cast<guint32>(std::strtoul(argv[++i], nullptr, 10));
    } else if (std::strcmp(argv[i], "--read-only") == 0) {
      portal.read_only = true;
    } else if (std::strcmp(argv[i], "--no-appearance") == 0) {
      portal.appearance = false;
    }
  }
  GError* failure = nullptr;
  portal.connection = glib::adopt(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &failure));
  const glib::ErrorPtr error(failure);
  if (!portal.connection) {
    std::fprintf(stderr, "fake_portal: %s\n", error->message);
    return 1;
  }
  const glib::Owned<GDBusNodeInfo, g_dbus_node_info_unref> node(
      g_dbus_node_info_new_for_xml(kIntrospection, nullptr));
  // There is no set-property handler, matching the read-only version property.
  static const GDBusInterfaceVTable vtable = {on_method, on_property, nullptr, {}};
  // portal lives on main's stack until the loop ends, which outlasts every handler call.
  g_dbus_connection_register_object(portal.connection.get(), kPath, node->interfaces[0], &vtable,
                                    &portal, nullptr, nullptr);
  // The loop exists before the name is requested because the lost-name callback quits it.
  portal.loop.reset(g_main_loop_new(nullptr, FALSE));
  // "ready" is printed only once the name is acquired, after the object is registered, so a client
  // that sees it finds the object. Losing the name reports to stderr and ends the loop.
  g_bus_own_name_on_connection(
      portal.connection.get(), "org.freedesktop.portal.Desktop", G_BUS_NAME_OWNER_FLAGS_NONE,
      +[](GDBusConnection*, const gchar*, gpointer) { say("ready"); },
      +[](GDBusConnection*, const gchar*, gpointer loop) {
        std::fprintf(stderr, "fake_portal: lost the name\n");
        g_main_loop_quit(static_cast<GMainLoop*>(loop));
      },
      portal.loop.get(), nullptr);
  const glib::Owned<GIOChannel, g_io_channel_unref> input(g_io_channel_unix_new(0));
  // G_IO_HUP wakes on_input when standard input closes. Its failed read then ends the loop.
  g_io_add_watch(input.get(), static_cast<GIOCondition>(G_IO_IN | G_IO_HUP), on_input, &portal);
  g_main_loop_run(portal.loop.get());
  return 0;
}
