#include "host/linux/ui_dispatcher.h"

#include <glib.h>

#include <utility>

#include "base/failure.h"
#include "base/linux/glib_ptr.h"

namespace zentario::host::linux {

namespace {

// Posted work fails alone: nothing it throws may unwind into the main loop.
gboolean run_once(gpointer data) {
  try {
    (*static_cast<std::function<void()>*>(data))();
  } catch (...) {
    log_current_failure("work posted to the user-interface thread failed");
  }
  return G_SOURCE_REMOVE;
}

void delete_work(gpointer data) { delete static_cast<std::function<void()>*>(data); }

}  // namespace

void post_to_ui(std::function<void()> work) {
  // An idle source at default priority: deferred even on the UI thread itself
  // (g_main_context_invoke would run it at once there), yet not starved by
  // drawing the way a low-priority idle can be.
  const glib::Owned<GSource, g_source_unref> source(g_idle_source_new());
  g_source_set_priority(source.get(), G_PRIORITY_DEFAULT);
  g_source_set_callback(source.get(), run_once, new std::function<void()>(std::move(work)),
                        delete_work);
  g_source_attach(source.get(), g_main_context_default());
}

bool on_ui_thread() { return g_main_context_is_owner(g_main_context_default()) != FALSE; }

void run_on_ui(std::function<void()> work) {
  if (on_ui_thread()) {
    work();
  } else {
    post_to_ui(std::move(work));
  }
}

}  // namespace zentario::host::linux
