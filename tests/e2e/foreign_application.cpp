// Another program holding the application identifier on the session bus: a
// plain GApplication of that name. Prints "ready" once it owns the name and
// "activated" for every activation it gets; ends when its input closes.
#include <gio/gio.h>

#include <cstdio>

#include "base/linux/glib_ptr.h"

namespace glib = zentario::glib;

namespace {

void on_activate(GApplication*, gpointer) {
  std::printf("activated\n");
  std::fflush(stdout);
}

gboolean on_input(GIOChannel*, GIOCondition, gpointer loop) {
  g_main_loop_quit(static_cast<GMainLoop*>(loop));
  return G_SOURCE_REMOVE;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2 || !g_application_id_is_valid(argv[1])) {
    std::fprintf(stderr, "usage: foreign_application <application identifier>\n");
    return 2;
  }
  const auto owned = glib::adopt(g_application_new(argv[1], G_APPLICATION_DEFAULT_FLAGS));
  GApplication* application = owned.get();
  g_signal_connect(application, "activate", G_CALLBACK(on_activate), nullptr);
  if (!g_application_register(application, nullptr, nullptr) ||
      g_application_get_is_remote(application)) {
    std::fprintf(stderr, "foreign_application: could not own %s\n", argv[1]);
    return 1;
  }
  std::printf("ready\n");
  std::fflush(stdout);
  const glib::MainLoopPtr loop(g_main_loop_new(nullptr, FALSE));
  const glib::Owned<GIOChannel, g_io_channel_unref> input(g_io_channel_unix_new(0));
  g_io_add_watch(input.get(), static_cast<GIOCondition>(G_IO_IN | G_IO_HUP | G_IO_ERR), on_input,
                 loop.get());
  g_main_loop_run(loop.get());
  return 0;
}
