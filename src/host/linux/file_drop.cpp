/*
 * Watches the web view's drag-destination signals and turns file drags from other programs into
 * drag events for the view's hook. A small state machine tracks one drag at a time. The first
 * motion asks for the URI list; its arrival reports Entered, later motions report Over, and a drop
 * asks for the list again and reports Dropped. A leave is reported only from an idle callback that
 * no drop has cancelled. The interceptor is owned by the view, through its object data.
 */
#include "host/linux/file_drop.h"

#include <string>
#include <vector>

#include "base/failure.h"
#include "base/linux/glib_ptr.h"
#include "host/linux/ui_dispatcher.h"
#include "host/linux/web_view.h"

namespace zentario::host::linux {

namespace {

GdkAtom uri_list_target() { return gdk_atom_intern_static_string("text/uri-list"); }

// A drag we take: one from outside this view that carries a URI list.
bool is_file_drag(GtkWidget* view, GdkDragContext* context) {
  // Drags started inside this same view, such as dragging a link or image out of the page, stay
  // with the engine.
  if (gtk_drag_get_source_widget(context) == view) return false;
  for (GList* item = gdk_drag_context_list_targets(context); item != nullptr; item = item->next) {
    if (GDK_POINTER_TO_ATOM(item->data) == uri_list_target()) return true;
  }
  return false;
}

std::vector<std::string> file_paths(GtkSelectionData* data) {
  std::vector<std::string> paths;
  const glib::StrvPtr uris(gtk_selection_data_get_uris(data));
  if (!uris) return paths;
  for (gchar** uri = uris.get(); *uri != nullptr; ++uri) {
    const glib::CharsPtr path(g_filename_from_uri(*uri, nullptr, nullptr));
    if (path) paths.emplace_back(path.get());
  }
  return paths;
}

class Interceptor {
 public:
  Interceptor(WebKitWebView* view, GtkWebView* web_view) : web_view_(web_view) {
    // The drag's data comes from another program; what it starts fails alone.
    g_signal_connect(view, "drag-motion", G_CALLBACK(guarded<on_motion>), this);
    g_signal_connect(view, "drag-leave", G_CALLBACK(guarded<on_leave>), this);
    g_signal_connect(view, "drag-drop", G_CALLBACK(guarded<on_drop>), this);
    g_signal_connect(view, "drag-data-received", G_CALLBACK(guarded<on_data>), this);
  }
  ~Interceptor() {
    // A pending leave callback holds a raw pointer to this object and must not run after it is
    // deleted.
    if (leave_source_ != 0) g_source_remove(leave_source_);
  }
  Interceptor(const Interceptor&) = delete;
  Interceptor& operator=(const Interceptor&) = delete;

 private:
  enum class Phase { Idle, AwaitingPaths, Inside, Dropping };

  void report(DragEventKind kind, std::vector<std::string> paths, double x, double y) {
    const auto& hook = web_view_->hooks().drag;
    if (!hook) return;
    DragEvent event{kind, std::move(paths), x, y};
    hook(event);
  }

  static gboolean on_motion(GtkWidget* widget, GdkDragContext* context, gint x, gint y, guint time,
                            gpointer data) {
    auto* self = static_cast<Interceptor*>(data);
    if (!is_file_drag(widget, context)) return FALSE;
    self->cancel_pending_leave();
    // Offers a copy to the source; returning TRUE below marks the motion as handled by this
    // handler.
    gdk_drag_status(context, GDK_ACTION_COPY, time);
    if (self->phase_ == Phase::Idle) {
      // The paths come with the data; "entered" is reported when they arrive.
      self->phase_ = Phase::AwaitingPaths;
      // The position is kept here because the data handler ignores its own coordinates; Entered is
      // reported at this first position.
      self->x_ = x;
      self->y_ = y;
      gtk_drag_get_data(widget, context, uri_list_target(), time);
    } else if (self->phase_ == Phase::Inside) {
      self->report(DragEventKind::Over, {}, x, y);
    }
    return TRUE;
  }

  // GTK sends "drag-leave" right before "drag-drop" too, so "left" waits for
  // the main loop to show that no drop followed.
  static void on_leave(GtkWidget* widget, GdkDragContext* context, guint /*time*/, gpointer data) {
    auto* self = static_cast<Interceptor*>(data);
    // Drags that are not file drags, or that were never taken, go on to the engine's handlers.
    if (!is_file_drag(widget, context) || self->phase_ == Phase::Idle) return;
    g_signal_stop_emission_by_name(widget, "drag-leave");
    self->cancel_pending_leave();
    // The idle callback runs after any drop queued with this leave; on_drop removes it first
    // through cancel_pending_leave.
    self->leave_source_ = g_idle_add(guarded<on_leave_settled>, self);
  }

  static gboolean on_leave_settled(gpointer me) {
    auto* interceptor = static_cast<Interceptor*>(me);
    interceptor->leave_source_ = 0;
    if (interceptor->phase_ == Phase::Dropping) return G_SOURCE_REMOVE;
    // A drag that left before its paths arrived never reported Entered, so it reports no Left.
    // Resetting to Idle also makes a late data arrival be ignored.
    bool was_reported = interceptor->phase_ == Phase::Inside;
    interceptor->phase_ = Phase::Idle;
    if (was_reported) interceptor->report(DragEventKind::Left, {}, 0, 0);
    return G_SOURCE_REMOVE;
  }

  static gboolean on_drop(GtkWidget* widget, GdkDragContext* context, gint x, gint y, guint time,
                          gpointer data) {
    auto* self = static_cast<Interceptor*>(data);
    if (!is_file_drag(widget, context)) return FALSE;
    self->cancel_pending_leave();
    // From here the pending leave callback and the Inside branch no longer apply; only the data
    // handler ends the drop.
    self->phase_ = Phase::Dropping;
    self->x_ = x;
    self->y_ = y;
    gtk_drag_get_data(widget, context, uri_list_target(), time);
    return TRUE;
  }

  static void on_data(GtkWidget* widget, GdkDragContext* context, gint /*x*/, gint /*y*/,
                      GtkSelectionData* selection, guint /*info*/, guint time, gpointer data) {
    auto* self = static_cast<Interceptor*>(data);
    if (self->phase_ == Phase::Idle || !is_file_drag(widget, context)) return;
    g_signal_stop_emission_by_name(widget, "drag-data-received");
    std::vector<std::string> paths = file_paths(selection);
    if (self->phase_ == Phase::Dropping) {
      self->phase_ = Phase::Idle;
      // Tells the source the drop succeeded and that it need not delete anything (FALSE), so the
      // files stay where they were.
      gtk_drag_finish(context, TRUE, FALSE, time);
      self->report(DragEventKind::Dropped, std::move(paths), self->x_, self->y_);
    } else if (self->phase_ == Phase::AwaitingPaths) {
      self->phase_ = Phase::Inside;
      self->report(DragEventKind::Entered, std::move(paths), self->x_, self->y_);
    }
  }

  void cancel_pending_leave() {
    if (leave_source_ == 0) return;
    g_source_remove(leave_source_);
    leave_source_ = 0;
  }

  GtkWebView* web_view_;
  Phase phase_ = Phase::Idle;
  double x_ = 0;
  double y_ = 0;
  guint leave_source_ = 0;
};

}  // namespace

void intercept_file_drops(WebKitWebView* view, GtkWebView* web_view) {
  // The view's object data owns the interceptor, and the deleter frees it when the view is
  // finalized.
  g_object_set_data_full(
      G_OBJECT(view), "zentario-file-drop", new Interceptor(view, web_view),
      [](gpointer interceptor) { delete static_cast<Interceptor*>(interceptor); });
}

}  // namespace zentario::host::linux
