/*
 * Rewrites the engine's right-click menu before it is shown, walking the menu and each submenu.
 * Each "in New Window" item is checked against the web view's hooks. When new_window cancels with
 * a hand-off address, the item is swapped for one with the engine's label, whose action passes
 * that address to hand_off; otherwise the item is dropped.
 */
#include "host/linux/context_menu.h"

#include <string>

#include "base/failure.h"
#include "base/linux/glib_ptr.h"
#include "host/linux/web_view.h"

namespace zentario::host::linux {

namespace {

// The address an "in New Window" item is about, from what was under the
// pointer; empty for a frame, whose address the engine does not give.
std::string new_window_address(WebKitContextMenuAction action, WebKitHitTestResult* hit) {
  const char* address = nullptr;
  switch (action) {
    case WEBKIT_CONTEXT_MENU_ACTION_OPEN_LINK_IN_NEW_WINDOW:
      address = webkit_hit_test_result_get_link_uri(hit);
      break;
    case WEBKIT_CONTEXT_MENU_ACTION_OPEN_IMAGE_IN_NEW_WINDOW:
      address = webkit_hit_test_result_get_image_uri(hit);
      break;
    case WEBKIT_CONTEXT_MENU_ACTION_OPEN_VIDEO_IN_NEW_WINDOW:
    case WEBKIT_CONTEXT_MENU_ACTION_OPEN_AUDIO_IN_NEW_WINDOW:
      address = webkit_hit_test_result_get_media_uri(hit);
      break;
    default:
      break;
  }
  return address != nullptr ? address : "";
}

// The frame action is listed too: it has no address, so frame items are always removed.
bool opens_new_window(WebKitContextMenuAction action) {
  switch (action) {
    case WEBKIT_CONTEXT_MENU_ACTION_OPEN_LINK_IN_NEW_WINDOW:
    case WEBKIT_CONTEXT_MENU_ACTION_OPEN_IMAGE_IN_NEW_WINDOW:
    case WEBKIT_CONTEXT_MENU_ACTION_OPEN_FRAME_IN_NEW_WINDOW:
    case WEBKIT_CONTEXT_MENU_ACTION_OPEN_VIDEO_IN_NEW_WINDOW:
    case WEBKIT_CONTEXT_MENU_ACTION_OPEN_AUDIO_IN_NEW_WINDOW:
      return true;
    default:
      return false;
  }
}

// The engine's own label (translated, with its mnemonic).
std::string label_of(WebKitContextMenuItem* item) {
  // The engine gives its item's label only through the deprecated GtkAction, so the warnings are
  // silenced here; a missing action gives an empty label.
  G_GNUC_BEGIN_IGNORE_DEPRECATIONS
  GtkAction* action = webkit_context_menu_item_get_action(item);
  const char* label = action != nullptr ? gtk_action_get_label(action) : nullptr;
  G_GNUC_END_IGNORE_DEPRECATIONS
  return label != nullptr ? label : "";
}

// Runs when a replacement item is chosen, with the item's string target as the address. It does
// nothing when the view has no GtkWebView or hand_off has since been cleared.
void on_open(GSimpleAction* /*action*/, GVariant* address, gpointer view) {
  GtkWebView* web_view = GtkWebView::from_view(WEBKIT_WEB_VIEW(view));
  if (web_view == nullptr || !web_view->hooks().hand_off || address == nullptr) return;
  web_view->hooks().hand_off(g_variant_get_string(address, nullptr));
}

// Where the hook sends the address; empty for nowhere.
std::string hand_off_address(const WebViewHooks& hooks, const std::string& address) {
  // Asks new_window as if the page had opened the address. Only a Cancel verdict gives a place:
  // Cancel with a hand_off address keeps the item, and any other decision drops it.
  if (!hooks.new_window || !hooks.hand_off || address.empty()) return {};
  const NavigationVerdict verdict = hooks.new_window(address);
  return verdict.decision == NavigationDecision::Cancel ? verdict.hand_off : std::string();
}

// The item in the engine's place: same label, hands `address` on.
WebKitContextMenuItem* open_item(WebKitWebView* view, WebKitContextMenuAction replaced,
                                 const std::string& label, const std::string& address) {
  // One name per kind: a link around an image has an item for each.
  const std::string name = "zentario-open-new-window-" + std::to_string(replaced);
  // Connected with the view as its object, so the handler goes away with the view; our reference
  // to the action is dropped on return, once the menu item holds it.
  auto action = glib::adopt(g_simple_action_new(name.c_str(), G_VARIANT_TYPE_STRING));
  g_signal_connect_object(action.get(), "activate", G_CALLBACK(guarded<on_open>), view,
                          GConnectFlags{});
  return webkit_context_menu_item_new_from_gaction(G_ACTION(action.get()), label.c_str(),
                                                   g_variant_new_string(address.c_str()));
}

void mend(WebKitContextMenu* menu, WebKitWebView* view, WebKitHitTestResult* hit,
          const WebViewHooks& hooks) {
  // Works on a copy of the list, because inserting and removing items changes the menu's own list
  // while it is walked.
  const glib::Owned<GList, g_list_free> items(g_list_copy(webkit_context_menu_get_items(menu)));
  for (GList* entry = items.get(); entry != nullptr; entry = entry->next) {
    auto* item = static_cast<WebKitContextMenuItem*>(entry->data);
    if (WebKitContextMenu* submenu = webkit_context_menu_item_get_submenu(item)) {
      mend(submenu, view, hit, hooks);
      continue;
    }
    const WebKitContextMenuAction action = webkit_context_menu_item_get_stock_action(item);
    if (!opens_new_window(action)) continue;
    const std::string address = hand_off_address(hooks, new_window_address(action, hit));
    if (!address.empty()) {
      // The index comes from the live list, which earlier replacements have already changed, so
      // the new item takes the old one's place.
      const gint position = g_list_position(webkit_context_menu_get_items(menu),
                                            g_list_find(webkit_context_menu_get_items(menu), item));
      webkit_context_menu_insert(menu, open_item(view, action, label_of(item), address), position);
    }
    // Removed in every case: either replaced just above, or left out because there is nowhere to
    // send it.
    webkit_context_menu_remove(menu, item);
  }
}

gboolean on_context_menu(WebKitWebView* view, WebKitContextMenu* menu, GdkEvent* /*event*/,
                         WebKitHitTestResult* hit, gpointer data) {
  const auto* web_view = static_cast<const GtkWebView*>(data);
  mend(menu, view, hit, web_view->hooks());
  // FALSE lets the engine go on and show the mended menu.
  return FALSE;
}

}  // namespace

void connect_context_menu(WebKitWebView* view, GtkWebView* web_view) {
  g_signal_connect(view, "context-menu", G_CALLBACK(guarded<on_context_menu>), web_view);
}

}  // namespace zentario::host::linux
