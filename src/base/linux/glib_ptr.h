// The one way Linux code owns GLib-family objects: a unique_ptr that gives
// back its one reference or allocation with the library's own function.
// Nothing outside this header calls g_object_ref / g_object_unref, g_free,
// g_error_free and the like on an object it keeps.
#pragma once

#include <gio/gio.h>

#include <memory>

namespace zentario::glib {

// Frees with `Free`: glib::Owned<WebKitUserScript, webkit_user_script_unref>.
template <auto Free>
struct FreeWith {
  template <typename T>
  void operator()(T* pointer) const {
    Free(pointer);
  }
};
template <typename T, auto Free>
using Owned = std::unique_ptr<T, FreeWith<Free>>;

struct ObjectUnref {
  void operator()(gpointer object) const { g_object_unref(object); }
};

// One reference to a GObject (or a GObject-derived type).
template <typename T>
using ObjectPtr = std::unique_ptr<T, ObjectUnref>;

// Takes over a reference the caller already owns ("transfer full").
template <typename T>
ObjectPtr<T> adopt(T* object) {
  return ObjectPtr<T>(object);
}

// Adds a reference of its own ("transfer none" results that must outlive the call).
template <typename T>
ObjectPtr<T> retain(T* object) {
  return ObjectPtr<T>(object != nullptr ? static_cast<T*>(g_object_ref(object)) : nullptr);
}

// A g_malloc'ed string or array.
template <typename T = gchar>
using MallocPtr = Owned<T, g_free>;
using CharsPtr = MallocPtr<gchar>;
// A NULL-terminated array of strings (g_strfreev).
using StrvPtr = Owned<gchar*, g_strfreev>;

using ErrorPtr = Owned<GError, g_error_free>;
using BytesPtr = Owned<GBytes, g_bytes_unref>;
using VariantPtr = Owned<GVariant, g_variant_unref>;
using MainContextPtr = Owned<GMainContext, g_main_context_unref>;
using MainLoopPtr = Owned<GMainLoop, g_main_loop_unref>;

}  // namespace zentario::glib
