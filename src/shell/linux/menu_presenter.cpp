/*
 * Shows menus for a GTK window: context menus popped up at a point or at the pointer, and a window
 * menu bar above the web view. build_menu and fill build both from MenuEntry trees, recursing into
 * submenus. Each activatable item gets a heap Activation owned by its handler. The handler first
 * does a predefined item's built-in action, then calls the MenuActivation. The bar is rebuilt
 * whole on each refresh, and weak pointers null box_ and menu_bar_ when GTK destroys those
 * widgets.
 */
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <map>
#include <memory>
#include <string>

#include "base/failure.h"
#include "base/linux/glib_ptr.h"
#include "host/linux/native_window.h"
#include "shell/platform_backends.h"

namespace zentario::shell {
namespace {

// Returning G_SOURCE_REMOVE makes the idle callback run once.
gboolean destroy_menu(gpointer menu) {
  gtk_widget_destroy(static_cast<GtkWidget*>(menu));
  return G_SOURCE_REMOVE;
}

void on_menu_deactivated(GtkWidget* menu, gpointer) { g_idle_add(guarded<destroy_menu>, menu); }

// A single character becomes its lowercase keysym, so "A" gives the keysym for a. "F5" gives
// GDK_KEY_F1 + 4. Other names come from the table, and an unknown name gives 0, which fill treats
// as no accelerator.
guint keyval_of(const std::string& key) {
  if (key.size() == 1) return gdk_unicode_to_keyval(static_cast<guint32>(g_ascii_tolower(key[0])));
  if (key.size() >= 2 && key[0] == 'F' && g_ascii_isdigit(key[1])) {
    return GDK_KEY_F1 + static_cast<guint>(std::stoi(key.substr(1)) - 1);
  }
  static const std::map<std::string, guint> named = {
      {"Space", GDK_KEY_space},
      {"Tab", GDK_KEY_Tab},
      {"Enter", GDK_KEY_Return},
      {"Backspace", GDK_KEY_BackSpace},
      {"Delete", GDK_KEY_Delete},
      {"Insert", GDK_KEY_Insert},
      {"Escape", GDK_KEY_Escape},
      {"Home", GDK_KEY_Home},
      {"End", GDK_KEY_End},
      {"PageUp", GDK_KEY_Page_Up},
      {"PageDown", GDK_KEY_Page_Down},
      {"Up", GDK_KEY_Up},
      {"Down", GDK_KEY_Down},
      {"Left", GDK_KEY_Left},
      {"Right", GDK_KEY_Right},
      {"Plus", GDK_KEY_plus},
      {"Minus", GDK_KEY_minus},
      {"Equal", GDK_KEY_equal},
      {"Comma", GDK_KEY_comma},
      {"Period", GDK_KEY_period},
      {"Slash", GDK_KEY_slash},
      {"Backquote", GDK_KEY_grave},
      {"Semicolon", GDK_KEY_semicolon},
      {"Quote", GDK_KEY_apostrophe},
  };
  const auto found = named.find(key);
  return found == named.end() ? 0 : found->second;
}

GdkModifierType modifiers_of(const Accelerator& accelerator) {
  int mods = 0;
  if (accelerator.control) mods |= GDK_CONTROL_MASK;
  if (accelerator.shift) mods |= GDK_SHIFT_MASK;
  // Alt is GDK_MOD1_MASK under GDK.
  if (accelerator.alt) mods |= GDK_MOD1_MASK;
  if (accelerator.super) mods |= GDK_SUPER_MASK;
  return static_cast<GdkModifierType>(mods);
}

// What a menu item's "activate" handler needs; freed with the handler.
struct Activation {
  // A copy of the callback, so the handler does not depend on the presenter's activate_ staying
  // the same.
  MenuActivation activate;
  // A shared entry keeps the item's data alive for as long as the handler exists, even after the
  // tree is replaced.
  std::shared_ptr<MenuEntry> entry;
  host::NativeWindow* native;
};

class GtkMenuPresenter : public MenuPresenter {
 public:
  explicit GtkMenuPresenter(host::NativeWindow* native) : native_(native) {}

  void popup(const std::shared_ptr<MenuEntry>& menu, std::optional<PhysicalPosition> at,
             MenuActivation activate) override {
    // Without a window nothing is shown, and activate is never called.
    if (native_ == nullptr || native_->window == nullptr) return;
    // Popups get no accelerator group, so fill only shows their keys in the labels, and pressing
    // the keys does not trigger the items.
    GtkWidget* widget = build_menu(*menu, activate, nullptr);
    gtk_menu_attach_to_widget(GTK_MENU(widget), GTK_WIDGET(native_->window), nullptr);
    // Item activation comes after the menu is deactivated, so the menu goes
    // away only once the main loop is idle again.
    g_signal_connect(widget, "deactivate", G_CALLBACK(guarded<on_menu_deactivated>), nullptr);
    GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(native_->window));
    if (at && gdk != nullptr) {
      // at is given in physical pixels, and GTK wants logical ones. At scale 2, the point (300,
      // 200) becomes (150, 100).
      const int scale = gtk_widget_get_scale_factor(GTK_WIDGET(native_->window));
      const GdkRectangle rect{at->x / scale, at->y / scale, 1, 1};
      gtk_menu_popup_at_rect(GTK_MENU(widget), gdk, &rect, GDK_GRAVITY_NORTH_WEST,
                             GDK_GRAVITY_NORTH_WEST, nullptr);
    } else {
      // A missing position or an unrealized window opens the menu at the pointer.
      gtk_menu_popup_at_pointer(GTK_MENU(widget), nullptr);
    }
  }

  void set_window_menu(const std::shared_ptr<MenuEntry>& menu, MenuActivation activate) override {
    // Kept so that later refresh calls can rebuild the bar from the same tree and callback.
    menu_ = menu;
    activate_ = std::move(activate);
    refresh();
  }

  void refresh() override {
    if (native_ == nullptr || native_->window == nullptr) return;
    ensure_layout();
    if (box_ == nullptr) return;
    // The old bar goes first. Its weak pointer also nulls menu_bar_, and the reset below keeps the
    // two states the same.
    if (menu_bar_ != nullptr) gtk_widget_destroy(menu_bar_);
    menu_bar_ = nullptr;
    // A null menu leaves the window without a bar.
    if (!menu_) return;
    // The group is created and attached to the window once, then reused on every rebuild.
    if (!accel_group_) {
      accel_group_ = glib::adopt(gtk_accel_group_new());
      gtk_window_add_accel_group(native_->window, accel_group_.get());
    }
    menu_bar_ = gtk_menu_bar_new();
    // If GTK destroys the bar with the window, menu_bar_ is nulled, so a later refresh does not
    // destroy it again.
    g_object_add_weak_pointer(G_OBJECT(menu_bar_), reinterpret_cast<gpointer*>(&menu_bar_));
    fill(GTK_MENU_SHELL(menu_bar_), *menu_, activate_, accel_group_.get());
    // The view was packed at the end, and moving the bar to index 0 puts it above the view.
    gtk_box_pack_start(GTK_BOX(box_), menu_bar_, FALSE, FALSE, 0);
    gtk_box_reorder_child(GTK_BOX(box_), menu_bar_, 0);
    gtk_widget_show_all(menu_bar_);
  }

 private:
  // The window holds the web view alone until it gets a menu bar; then a box
  // holds the bar above the view.
  void ensure_layout() {
    if (box_ != nullptr) return;
    // The window's single child, the web view when it has one, moves into the new box below the
    // bar.
    GtkWidget* child = gtk_bin_get_child(GTK_BIN(native_->window));
    box_ = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    if (child != nullptr) {
      // Removing the child drops the window's reference, which may be its only one, so this keeps
      // it alive until the box takes it.
      const auto kept = glib::retain(child);  // while it moves between containers
      gtk_container_remove(GTK_CONTAINER(native_->window), child);
      gtk_box_pack_end(GTK_BOX(box_), child, TRUE, TRUE, 0);
    }
    gtk_container_add(GTK_CONTAINER(native_->window), box_);
    gtk_widget_show(box_);
    // A destroyed box nulls box_, and ensure_layout would then build a new one.
    g_object_add_weak_pointer(G_OBJECT(box_), reinterpret_cast<gpointer*>(&box_));
  }

  GtkWidget* build_menu(const MenuEntry& menu, const MenuActivation& activate,
                        GtkAccelGroup* accels) {
    GtkWidget* widget = gtk_menu_new();
    // Submenus of the bar share the window's group, so their accelerators work as well.
    if (accels != nullptr) gtk_menu_set_accel_group(GTK_MENU(widget), accels);
    fill(GTK_MENU_SHELL(widget), menu, activate, accels);
    gtk_widget_show_all(widget);
    return widget;
  }

  void fill(GtkMenuShell* shell, const MenuEntry& menu, const MenuActivation& activate,
            GtkAccelGroup* accels) {
    for (const auto& entry : menu.items) {
      GtkWidget* item = nullptr;
      if (entry->kind == MenuKind::Predefined && entry->predefined == "Separator") {
        item = gtk_separator_menu_item_new();
      } else if (entry->kind == MenuKind::Check) {
        item = gtk_check_menu_item_new_with_label(entry->text.c_str());
        // Set before the handler is connected: setting it activates the item.
        gtk_check_menu_item_set_active(GTK_CHECK_MENU_ITEM(item), entry->checked);
      } else {
        item = gtk_menu_item_new_with_label(entry->text.c_str());
      }
      gtk_widget_set_sensitive(item, entry->enabled);
      // A container only opens its submenu and gets neither a handler nor an accelerator. A
      // separator gets neither either.
      if (entry->is_container()) {
        gtk_menu_item_set_submenu(GTK_MENU_ITEM(item), build_menu(*entry, activate, accels));
      } else if (!(entry->kind == MenuKind::Predefined && entry->predefined == "Separator")) {
        connect(item, entry, activate);
        if (entry->accelerator) {
          const guint key = keyval_of(entry->accelerator->key);
          const GdkModifierType mods = modifiers_of(*entry->accelerator);
          // With a group, the key is registered and also drawn. Without one, as in popups, the key
          // is only written in the label.
          if (key != 0 && accels != nullptr) {
            gtk_widget_add_accelerator(item, "activate", accels, key, mods, GTK_ACCEL_VISIBLE);
          } else if (key != 0) {
            GtkWidget* label = gtk_bin_get_child(GTK_BIN(item));
            if (GTK_IS_ACCEL_LABEL(label))
              gtk_accel_label_set_accel(GTK_ACCEL_LABEL(label), key, mods);
          }
        }
      }
      gtk_menu_shell_append(shell, item);
    }
  }

  void connect(GtkWidget* item, const std::shared_ptr<MenuEntry>& entry,
               const MenuActivation& activate) {
    // The destroy notify frees this data when the handler is disconnected, as when the item is
    // destroyed, so each item owns exactly one.
    auto* data = new Activation{activate, entry, native_};
    g_signal_connect_data(
        item, "activate", G_CALLBACK(guarded<on_activate>), data,
        +[](gpointer user, GClosure*) { delete static_cast<Activation*>(user); }, GConnectFlags{});
  }

  static void on_activate(GtkMenuItem* /*item*/, gpointer user) {
    auto* a = static_cast<Activation*>(user);
    run_predefined(*a);
    // The page hears of every activation, predefined or not, after the built-in action has run.
    a->activate(a->entry);
  }

  // Predefined items do their usual job, then report like any other item.
  static void run_predefined(const Activation& a) {
    const std::string& what = a.entry->predefined;
    // An empty predefined name marks an ordinary item, which has no built-in action.
    if (what.empty() || a.native == nullptr || a.native->window == nullptr) return;
    GtkWindow* window = a.native->window;
    // Without a web view, the editing commands below do nothing.
    auto* view = a.native->web_view != nullptr ? WEBKIT_WEB_VIEW(a.native->web_view) : nullptr;
    static const std::map<std::string, const char*> editing = {
        {"Copy", WEBKIT_EDITING_COMMAND_COPY},   {"Cut", WEBKIT_EDITING_COMMAND_CUT},
        {"Paste", WEBKIT_EDITING_COMMAND_PASTE}, {"SelectAll", WEBKIT_EDITING_COMMAND_SELECT_ALL},
        {"Undo", WEBKIT_EDITING_COMMAND_UNDO},   {"Redo", WEBKIT_EDITING_COMMAND_REDO},
    };
    if (const auto command = editing.find(what); command != editing.end()) {
      if (view != nullptr) webkit_web_view_execute_editing_command(view, command->second);
    } else if (what == "Minimize" || what == "Hide") {
      // Hide is served by iconifying as well.
      gtk_window_iconify(window);
    } else if (what == "Maximize") {
      if (gtk_window_is_maximized(window)) {
        gtk_window_unmaximize(window);
      } else {
        gtk_window_maximize(window);
      }
    } else if (what == "Fullscreen") {
      GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(window));
      if (gdk != nullptr && (gdk_window_get_state(gdk) & GDK_WINDOW_STATE_FULLSCREEN) != 0) {
        gtk_window_unfullscreen(window);
      } else {
        gtk_window_fullscreen(window);
      }
    } else if (what == "CloseWindow" || what == "Quit") {
      // Both close the window as its close button would, so the usual close handling runs.
      gtk_window_close(window);
    }
  }

  // Not owned, and null when the presenter was made without a window.
  host::NativeWindow* native_;
  std::shared_ptr<MenuEntry> menu_;
  // Stored for refresh, which passes it on to every item of the rebuilt bar.
  MenuActivation activate_;
  GtkWidget* box_ = nullptr;
  GtkWidget* menu_bar_ = nullptr;
  // Created on the first refresh that has a menu, then kept for the presenter's lifetime.
  glib::ObjectPtr<GtkAccelGroup> accel_group_;
};

}  // namespace

std::shared_ptr<MenuPresenter> make_menu_presenter(host::NativeWindow* window) {
  return std::make_shared<GtkMenuPresenter>(window);
}

}  // namespace zentario::shell
