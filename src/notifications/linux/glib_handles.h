// Owning handles for the GLib and GIO objects of the Linux notification poster.
#pragma once

#include <memory>

#include <gio/gio.h>

namespace zentario::notifications::linux {

// Deleter for GObject-based types such as the connection and the cancellable; g_object_unref drops
// one reference, so the object lives on while others hold it.
struct GObjectUnref {
  void operator()(gpointer object) const { g_object_unref(object); }
};
// Used by MainContextPtr to drop its reference to the context.
struct GMainContextUnref {
  void operator()(GMainContext* context) const { g_main_context_unref(context); }
};
struct GMainLoopUnref {
  void operator()(GMainLoop* loop) const { g_main_loop_unref(loop); }
};
// Used by VariantPtr to drop its reference to the variant.
struct GVariantUnref {
  void operator()(GVariant* variant) const { g_variant_unref(variant); }
};
// GError has no reference count, so ErrorPtr frees it outright; only one pointer may own a given
// error.
struct GErrorFree {
  void operator()(GError* error) const { g_error_free(error); }
};
// For strings that GLib hands to the caller to free, as held by CharsPtr.
struct GFree {
  void operator()(gpointer memory) const { g_free(memory); }
};

using ConnectionPtr = std::unique_ptr<GDBusConnection, GObjectUnref>;
using CancellablePtr = std::unique_ptr<GCancellable, GObjectUnref>;
using MainContextPtr = std::unique_ptr<GMainContext, GMainContextUnref>;
using MainLoopPtr = std::unique_ptr<GMainLoop, GMainLoopUnref>;
using VariantPtr = std::unique_ptr<GVariant, GVariantUnref>;
using ErrorPtr = std::unique_ptr<GError, GErrorFree>;
using CharsPtr = std::unique_ptr<gchar, GFree>;

}  // namespace zentario::notifications::linux
