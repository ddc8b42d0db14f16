// A notification server for tests: owns org.freedesktop.Notifications on the
// session bus, prints one line per Notify call, and emits the server's
// signals when told to on its standard input.
//
// Output lines:  "ready"  once the name is owned;
//                "capabilities"  per GetCapabilities;
//                "notify <id> <arguments in GVariant text form>"  per Notify
//                (a non-zero replaces_id is answered with that id, as
//                servers do when they replace a notification in place);
//                "closed <id>"  per CloseNotification, which also emits
//                NotificationClosed with reason 3.
// Input lines:   "invoke <id> <action key>"   emits ActionInvoked;
//                "invoke <id> <action key> <token>"  emits ActivationToken, then
//                                             ActionInvoked (notifications 1.2);
//                "close <id> <reason>"        emits NotificationClosed;
//                "quit".
// Options: --refuse answers every Notify with an error; --hang takes every
// Notify and never answers it; --markup lists "body-markup" among the
// capabilities, as servers that read the body as markup do.
#include <gio/gio.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "base/linux/glib_ptr.h"

using namespace zentario;

namespace {

// Introspection data for the one interface the server exports. The Notify in-args follow the
// specification's order (app name, replaces id, icon, summary, body, actions, hints, timeout), so
// child 1 of the parameters is the replaces id read in on_method.
constexpr const char* kIntrospection = R"(
<node>
  <interface name="org.freedesktop.Notifications">
    <method name="Notify">
      <arg type="s" direction="in"/><arg type="u" direction="in"/>
      <arg type="s" direction="in"/><arg type="s" direction="in"/>
      <arg type="s" direction="in"/><arg type="as" direction="in"/>
      <arg type="a{sv}" direction="in"/><arg type="i" direction="in"/>
      <arg type="u" direction="out"/>
    </method>
    <method name="CloseNotification"><arg type="u" direction="in"/></method>
    <method name="GetCapabilities"><arg type="as" direction="out"/></method>
    <method name="GetServerInformation">
      <arg type="s" direction="out"/><arg type="s" direction="out"/>
      <arg type="s" direction="out"/><arg type="s" direction="out"/>
    </method>
    <signal name="NotificationClosed"><arg type="u"/><arg type="u"/></signal>
    <signal name="ActionInvoked"><arg type="u"/><arg type="s"/></signal>
    <signal name="ActivationToken"><arg type="u"/><arg type="s"/></signal>
  </interface>
</node>)";

// State shared by every callback: main passes its address as user data to the method table, the
// name-owner callbacks and the stdin watch. It lives in main's frame for as long as the loop runs.
struct Server {
  glib::ObjectPtr<GDBusConnection> connection;
  glib::MainLoopPtr loop;
  bool refuse = false;
  bool hang = false;
  bool markup = false;
  // Starts at 1 so that 0 is never handed out, because a replaces id of 0 means "a new
  // notification".
  guint32 next_id = 1;
  // Each retained invocation is never answered, so every caller's Notify stays open until that
  // caller's own timeout expires.
  std::vector<glib::ObjectPtr<GDBusMethodInvocation>> unanswered;  // --hang: held until the end
};

void emit(Server& server, const char* signal, GVariant* parameters) {
  // A null destination broadcasts the signal to any client that matches it.
  g_dbus_connection_emit_signal(server.connection.get(), nullptr, "/org/freedesktop/Notifications",
                                "org.freedesktop.Notifications", signal, parameters, nullptr);
  // The flush makes sure the signal has left the process before on_input prints "done", so a test
  // that waits for "done" can rely on the signal having been sent.
  g_dbus_connection_flush_sync(server.connection.get(), nullptr, nullptr);
}

// Dispatches on the method name alone. Methods not handled by name get an empty reply.
void on_method(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* method,
               GVariant* parameters, GDBusMethodInvocation* invocation, gpointer data) {
  Server& server = *static_cast<Server*>(data);
  if (g_strcmp0(method, "Notify") == 0) {
    // A refused Notify is rejected before anything is printed, so no "notify" line appears and no
    // id is used up.
    if (server.refuse) {
      g_dbus_method_invocation_return_dbus_error(
          invocation, "org.freedesktop.Notifications.Error.Refused", "refused by the test");
      return;
    }
    guint32 replaces = 0;
    g_variant_get_child(parameters, 1, "u", &replaces);
    // Example: two new notifications get ids 1 and 2; a later call with replaces_id 1 is answered
    // with 1 and leaves next_id at 3.
    const guint32 id = replaces != 0 ? replaces : server.next_id++;
    // Passing TRUE adds type annotations to the text, so the whole argument tuple is printed.
    const glib::CharsPtr text(g_variant_print(parameters, TRUE));
    std::printf("notify %u %s\n", id, text.get());
    // Flushing is needed because stdout to a pipe is block-buffered and the test reads the output
    // line by line.
    std::fflush(stdout);
    // The line is printed before the invocation is held, so the test sees the notification even
    // though the caller never gets an answer.
    if (server.hang) {
      server.unanswered.push_back(glib::retain(invocation));
      return;
    }
    g_dbus_method_invocation_return_value(invocation, g_variant_new("(u)", id));
  } else if (g_strcmp0(method, "GetCapabilities") == 0) {
    std::printf("capabilities\n");
    std::fflush(stdout);
    // The arrays end in a null pointer, which is what the "^as" format reads. The markup list
    // differs only by "body-markup".
    const gchar* plain[] = {"actions", "body", "sound", nullptr};
    const gchar* markup[] = {"actions", "body", "body-markup", "sound", nullptr};
    g_dbus_method_invocation_return_value(invocation,
                                          g_variant_new("(^as)", server.markup ? markup : plain));
  } else if (g_strcmp0(method, "CloseNotification") == 0) {
    guint32 id = 0;
    g_variant_get(parameters, "(u)", &id);
    std::printf("closed %u\n", id);
    std::fflush(stdout);
    // The reply goes out before the signal, so the caller sees its call complete before
    // NotificationClosed arrives. Reason 3 means the notification was closed by a
    // CloseNotification call.
    g_dbus_method_invocation_return_value(invocation, nullptr);
    emit(server, "NotificationClosed", g_variant_new("(uu)", id, 3u));
  } else if (g_strcmp0(method, "GetServerInformation") == 0) {
    g_dbus_method_invocation_return_value(
        invocation, g_variant_new("(ssss)", "fake", "zentario tests", "1", "1.2"));
  } else {
    g_dbus_method_invocation_return_value(invocation, nullptr);
  }
}

// Runs once per readable stdin line. Each recognised command emits its signals and then prints
// "done".
gboolean on_input(GIOChannel* channel, GIOCondition, gpointer data) {
  Server& server = *static_cast<Server*>(data);
  gchar* read = nullptr;
  const bool got =
      g_io_channel_read_line(channel, &read, nullptr, nullptr, nullptr) == G_IO_STATUS_NORMAL;
  // Taking ownership here frees the line on both the failure path and the normal path.
  const glib::CharsPtr owned(read);
  const gchar* line = owned.get();
  if (!got) {
    // A closed stdin, for example when the test drops its pipe, stops the server.
    g_main_loop_quit(server.loop.get());
    return G_SOURCE_REMOVE;
  }
  guint id = 0, reason = 0;
  char key[256] = {0};
  // The buffer sizes are the scan widths plus one byte for the terminator: 255 for the key, 8191
  // for the token.
  std::vector<char> token(8192, '\0');
  // The longest pattern must be tried first, because a three-word line also satisfies the
  // two-field pattern. Example: "invoke 4 reply tok" returns 3 here; "invoke 4 reply" returns 2
  // here and falls through to the next test.
  if (std::sscanf(line, "invoke %u %255s %8191s", &id, key, token.data()) == 3) {
    // ActivationToken is emitted before ActionInvoked, the order in which a client expects the
    // token to precede the click.
    emit(server, "ActivationToken", g_variant_new("(us)", id, token.data()));
    emit(server, "ActionInvoked", g_variant_new("(us)", id, key));
  } else if (std::sscanf(line, "invoke %u %255s", &id, key) == 2) {
    emit(server, "ActionInvoked", g_variant_new("(us)", id, key));
  } else if (std::sscanf(line, "invoke %u", &id) == 1) {
    emit(server, "ActionInvoked", g_variant_new("(us)", id, ""));
  } else if (std::sscanf(line, "close %u %u", &id, &reason) == 2) {
    emit(server, "NotificationClosed", g_variant_new("(uu)", id, reason));
  } else if (std::strncmp(line, "quit", 4) == 0) {
    g_main_loop_quit(server.loop.get());
  }
  // Printed for every line, recognised or not, so the test can wait for each command it sends to
  // be acknowledged.
  std::printf("done\n");
  std::fflush(stdout);
  return G_SOURCE_CONTINUE;
}

// Clients can only reach the server once the name is owned, so the test waits for this line before
// posting.
void on_name_acquired(GDBusConnection*, const gchar*, gpointer) {
  std::printf("ready\n");
  std::fflush(stdout);
}

void on_name_lost(GDBusConnection*, const gchar*, gpointer data) {
  std::fprintf(stderr, "fake notification server: could not own the name\n");
  // Because the name is requested with DO_NOT_QUEUE, another owner makes this run at once, and the
  // server exits instead of waiting in line for the name.
  g_main_loop_quit(static_cast<Server*>(data)->loop.get());
}

}  // namespace

int main(int argc, char** argv) {
  Server server;
  for (int i = 1; i < argc; ++i) {
    // Flags may come in any order and may repeat. Unknown arguments are ignored.
    server.refuse = server.refuse || std::strcmp(argv[i], "--refuse") == 0;
    server.hang = server.hang || std::strcmp(argv[i], "--hang") == 0;
    server.markup = server.markup || std::strcmp(argv[i], "--markup") == 0;
  }
  GError* failure = nullptr;
  server.connection = glib::adopt(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &failure));
  // Takes over the error so it is freed on every path. It is only dereferenced when the connection
  // is null, which is when the bus call fills it in.
  const glib::ErrorPtr error(failure);
  if (!server.connection) {
    std::fprintf(stderr, "fake notification server: %s\n", error->message);
    return 1;
  }
  // If the bus connection closes, the process exits rather than running on without a bus.
  g_dbus_connection_set_exit_on_close(server.connection.get(), TRUE);
  server.loop.reset(g_main_loop_new(nullptr, FALSE));
  const glib::Owned<GDBusNodeInfo, g_dbus_node_info_unref> node(
      g_dbus_node_info_new_for_xml(kIntrospection, nullptr));
  // Only method calls are handled; the interface declares no properties.
  const GDBusInterfaceVTable vtable = {on_method, nullptr, nullptr, {}};
  // The object is registered before the name is requested, so a call that arrives as soon as the
  // name is owned already finds it.
  g_dbus_connection_register_object(server.connection.get(), "/org/freedesktop/Notifications",
                                    node->interfaces[0], &vtable, &server, nullptr, nullptr);
  g_bus_own_name_on_connection(server.connection.get(), "org.freedesktop.Notifications",
                               G_BUS_NAME_OWNER_FLAGS_DO_NOT_QUEUE, on_name_acquired, on_name_lost,
                               &server, nullptr);
  // File descriptor 0 is stdin, the channel through which the test sends its commands.
  const glib::Owned<GIOChannel, g_io_channel_unref> input(g_io_channel_unix_new(0));
  // Watching for HUP as well means the end of input wakes on_input, which then quits the loop.
  g_io_add_watch(input.get(), static_cast<GIOCondition>(G_IO_IN | G_IO_HUP), on_input, &server);
  // Runs until "quit", the end of stdin, or the loss of the bus name.
  g_main_loop_run(server.loop.get());
  return 0;
}
