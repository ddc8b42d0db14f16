#include "host/linux/browser_keys.h"

#include <optional>
#include <string>

#include "base/failure.h"
#include "base/placeholder.h"
#include "host/linux/user_content.h"
#include "zentario_host_embedded.h"

namespace zentario::host::linux {

namespace {

constexpr char kPageKeyHandler[] = "zentarioPageKey";

// The mouse's back and forward buttons as X11 and Wayland number them.
constexpr guint kBackButton = 8;
constexpr guint kForwardButton = 9;

std::string key_name(guint keyval) {
  keyval = gdk_keyval_to_upper(keyval);
  if (keyval >= GDK_KEY_A && keyval <= GDK_KEY_Z) return std::string(1, static_cast<char>(keyval));
  if (keyval >= GDK_KEY_F1 && keyval <= GDK_KEY_F24)
    return "F" + std::to_string(keyval - GDK_KEY_F1 + 1);
  if (keyval == GDK_KEY_Left) return "Left";
  if (keyval == GDK_KEY_Right) return "Right";
  return {};
}

// A letter of another script (Cyrillic, Greek, ...) is the Latin letter on the
// same key of the first layout, as browsers and GTK's own accelerators take it.
guint latin_keyval(const GdkEventKey* event) {
  const gunichar character = gdk_keyval_to_unicode(event->keyval);
  if (character < 0x80 || !g_unichar_isalpha(character)) return event->keyval;
  guint keyval = 0;
  GdkKeymap* keymap = gdk_keymap_get_for_display(gdk_window_get_display(event->window));
  if (!gdk_keymap_translate_keyboard_state(keymap, event->hardware_keycode,
                                           static_cast<GdkModifierType>(event->state), 0, &keyval,
                                           nullptr, nullptr, nullptr))
    return event->keyval;
  return keyval;
}

KeyChord chord_of(const GdkEventKey* event) {
  const guint mods = event->state & gtk_accelerator_get_default_mod_mask();
  KeyChord chord;
  chord.key = key_name(latin_keyval(event));
  chord.control = (mods & GDK_CONTROL_MASK) != 0;
  chord.shift = (mods & GDK_SHIFT_MASK) != 0;
  chord.alt = (mods & GDK_MOD1_MASK) != 0;
  chord.super = (mods & (GDK_SUPER_MASK | GDK_HYPER_MASK | GDK_META_MASK)) != 0;
  return chord;
}

bool is_zoom_key(const GdkEventKey* event) {
  if ((event->state & GDK_CONTROL_MASK) == 0) return false;
  switch (event->keyval) {
    case GDK_KEY_plus:
    case GDK_KEY_equal:
    case GDK_KEY_minus:
    case GDK_KEY_KP_Add:
    case GDK_KEY_KP_Subtract:
      return true;
    default:
      return false;
  }
}

// The print dialog runs a main loop of its own: it is started from the
// window's loop, not from inside the key's dispatch.
struct PrintJob {
  glib::ObjectPtr<WebKitWebView> view;
  glib::ObjectPtr<GtkWindow> window;
};

gboolean run_print_dialog(gpointer data) {
  auto* job = static_cast<PrintJob*>(data);
  auto operation = glib::adopt(webkit_print_operation_new(job->view.get()));
  webkit_print_operation_run_dialog(operation.get(), job->window.get());
  return G_SOURCE_REMOVE;
}

void free_print_job(gpointer data) { delete static_cast<PrintJob*>(data); }

void print_page(WebKitWebView* view, GtkWindow* window) {
  g_idle_add_full(G_PRIORITY_DEFAULT_IDLE, guarded<run_print_dialog>,
                  new PrintJob{glib::retain(view), glib::retain(window)}, guarded<free_print_job>);
}

std::optional<bool> boolean_at(JSCValue* array, guint index) {
  auto item = glib::adopt(jsc_value_object_get_property_at_index(array, index));
  if (!jsc_value_is_boolean(item.get())) return std::nullopt;
  return jsc_value_to_boolean(item.get()) != FALSE;
}

// [key, ctrl, shift, alt, meta] from the page-key script.
std::optional<KeyChord> page_chord(JSCValue* message) {
  if (!jsc_value_is_array(message)) return std::nullopt;
  auto key = glib::adopt(jsc_value_object_get_property_at_index(message, 0));
  if (!jsc_value_is_string(key.get())) return std::nullopt;
  glib::CharsPtr name(jsc_value_to_string(key.get()));
  KeyChord chord;
  if (g_strcmp0(name.get(), "ArrowLeft") == 0) {
    chord.key = "Left";
  } else if (g_strcmp0(name.get(), "ArrowRight") == 0) {
    chord.key = "Right";
  } else {
    return std::nullopt;
  }
  bool* flags[] = {&chord.control, &chord.shift, &chord.alt, &chord.super};
  for (guint i = 0; i < 4; ++i) {
    const auto flag = boolean_at(message, i + 1);
    if (!flag) return std::nullopt;
    *flags[i] = *flag;
  }
  return chord;
}

}  // namespace

BrowserKeys::BrowserKeys(GtkWindow* window, WebKitWebView* view, FindBar& find_bar)
    : window_(window),
      view_(view),
      find_bar_(find_bar),
      content_(glib::retain(webkit_web_view_get_user_content_manager(view))) {
  g_object_add_weak_pointer(G_OBJECT(window_), reinterpret_cast<gpointer*>(&window_));
  g_object_add_weak_pointer(G_OBJECT(view_), reinterpret_cast<gpointer*>(&view_));
  // After the window's own handling: its menu accelerators, then the focused
  // widget. The engine answers a key in two passes: it takes every key at
  // first, and hands back to the window (which sees it here) only those the
  // page did not handle; a page's preventDefault therefore keeps the key.
  g_signal_connect_after(window_, "key-press-event", G_CALLBACK(guarded<on_window_key>), this);
  g_signal_connect(view_, "key-press-event", G_CALLBACK(guarded<on_view_key>), this);
  g_signal_connect(view_, "scroll-event", G_CALLBACK(guarded<on_view_scroll>), this);
  g_signal_connect(view_, "button-press-event", G_CALLBACK(guarded<on_view_button>), this);
  g_signal_connect(view_, "button-release-event", G_CALLBACK(guarded<on_view_button>), this);

  const std::string source =
      fill_placeholder(embedded::page_keys_js, "__HANDLER_NAME__", kPageKeyHandler);
  glib::Owned<WebKitUserScript, webkit_user_script_unref> script(webkit_user_script_new_for_world(
      source.c_str(), WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES,
      WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, kHostWorld, nullptr, nullptr));
  webkit_user_content_manager_add_script(content_.get(), script.get());
  webkit_user_content_manager_register_script_message_handler_in_world(content_.get(),
                                                                       kPageKeyHandler, kHostWorld);
  const std::string signal = std::string("script-message-received::") + kPageKeyHandler;
  g_signal_connect(content_.get(), signal.c_str(), G_CALLBACK(guarded<on_page_key>), this);
}

BrowserKeys::~BrowserKeys() {
  g_signal_handlers_disconnect_by_data(content_.get(), this);
  if (view_ != nullptr) {
    g_signal_handlers_disconnect_by_data(view_, this);
    g_object_remove_weak_pointer(G_OBJECT(view_), reinterpret_cast<gpointer*>(&view_));
  }
  if (window_ != nullptr) {
    g_signal_handlers_disconnect_by_data(window_, this);
    g_object_remove_weak_pointer(G_OBJECT(window_), reinterpret_cast<gpointer*>(&window_));
  }
}

void BrowserKeys::run(BrowserAction action) {
  if (view_ == nullptr || window_ == nullptr) return;
  switch (action) {
    case BrowserAction::None:
      return;
    case BrowserAction::Reload:
      webkit_web_view_reload(view_);
      return;
    case BrowserAction::ReloadBypassingCache:
      webkit_web_view_reload_bypass_cache(view_);
      return;
    case BrowserAction::Back:
      webkit_web_view_go_back(view_);
      return;
    case BrowserAction::Forward:
      webkit_web_view_go_forward(view_);
      return;
    case BrowserAction::Print:
      print_page(view_, window_);
      return;
    case BrowserAction::Find:
      find_bar_.open();
      return;
    case BrowserAction::FindNext:
      find_bar_.next();
      return;
    case BrowserAction::FindPrevious:
      find_bar_.previous();
      return;
  }
}

gboolean BrowserKeys::on_window_key(GtkWidget* /*widget*/, GdkEventKey* event, gpointer self) {
  auto* keys = static_cast<BrowserKeys*>(self);
  const KeyChord chord = chord_of(event);
  // The page's arrows come through its script, never twice.
  if ((chord.key == "Left" || chord.key == "Right") && keys->view_ != nullptr &&
      gtk_window_get_focus(keys->window_) == GTK_WIDGET(keys->view_))
    return FALSE;
  const BrowserAction action = browser_key_action(chord);
  if (action == BrowserAction::None) return FALSE;
  keys->run(action);
  return TRUE;
}

// Zoom stays at 100 %: Ctrl+plus/minus and Ctrl+wheel never reach the engine.
gboolean BrowserKeys::on_view_key(GtkWidget* /*widget*/, GdkEventKey* event, gpointer /*self*/) {
  return is_zoom_key(event) ? TRUE : FALSE;
}

gboolean BrowserKeys::on_view_scroll(GtkWidget* /*widget*/, GdkEventScroll* event,
                                     gpointer /*self*/) {
  return (event->state & GDK_CONTROL_MASK) != 0 ? TRUE : FALSE;
}

// The engine would give these buttons to the page as a left button (and
// follow a link under the pointer): they are the window's.
gboolean BrowserKeys::on_view_button(GtkWidget* /*widget*/, GdkEventButton* event, gpointer self) {
  if (event->button != kBackButton && event->button != kForwardButton) return FALSE;
  if (event->type == GDK_BUTTON_PRESS) {
    static_cast<BrowserKeys*>(self)->run(event->button == kBackButton ? BrowserAction::Back
                                                                      : BrowserAction::Forward);
  }
  return TRUE;
}

void BrowserKeys::on_page_key(WebKitUserContentManager* /*content*/, WebKitJavascriptResult* result,
                              gpointer self) {
  const std::optional<KeyChord> chord = page_chord(webkit_javascript_result_get_js_value(result));
  if (chord) static_cast<BrowserKeys*>(self)->run(browser_key_action(*chord));
}

}  // namespace zentario::host::linux
