/*
 * Builds a web view's user content and routes the relay's messages to the view's page_message
 * hook. create_page_content registers the reply-taking handler in the host world and adds the
 * relay script there, then adds the ipc script and the page scripts in the page's own world.
 * connect_page_messages binds that handler's signal to one GtkWebView, which checks each message
 * before the hook sees it.
 */
#include "host/linux/user_content.h"

#include <optional>
#include <string>

#include "base/linux/glib_ptr.h"
#include "base/log.h"
#include "base/placeholder.h"
#include "host/linux/frame_reply.h"
#include "host/linux/web_view.h"
#include "url/url.h"
#include "zentario_host_embedded.h"

namespace zentario::host::linux {

namespace {

// The relay's world and message handler; the page's own world has neither.
constexpr const char* kRelayWorld = kHostWorld;
constexpr char kRelayHandler[] = "zentarioPageMessage";

// A null world means the page's own world; any other name means an isolated world of that name.
void add_script(WebKitUserContentManager* content, const std::string& source, const char* world) {
  const glib::Owned<WebKitUserScript, webkit_user_script_unref> script(
      world == nullptr
          ? webkit_user_script_new(source.c_str(), WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES,
                                   WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr)
          : webkit_user_script_new_for_world(source.c_str(), WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES,
                                             WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, world,
                                             nullptr, nullptr));
  webkit_user_content_manager_add_script(content, script.get());
}

std::string relay_source() {
  // The relay's source gets the handler's name in place of its placeholder, so it posts to the
  // same handler that create_page_content registers.
  return fill_placeholder(embedded::message_relay_js, "__HANDLER_NAME__", kRelayHandler);
}

// Empty when the element is missing or is not a string, for example a number at index 1.
std::optional<std::string> string_at(JSCValue* array, guint index) {
  const auto item = glib::adopt(jsc_value_object_get_property_at_index(array, index));
  if (!jsc_value_is_string(item.get())) return std::nullopt;
  const glib::CharsPtr chars(jsc_value_to_string(item.get()));
  return std::string(chars.get());
}

void hand_to_hook(JSCValue* message, WebKitScriptMessageReply* reply, GtkWebView* web_view) {
  // The message is dropped unless the view is still attached and has a hook, and the message is an
  // array holding the sender's address and then the text. An address that does not parse also
  // drops it.
  if (!web_view->alive() || !web_view->hooks().page_message || !jsc_value_is_array(message)) {
    return;
  }
  std::optional<std::string> sender_address = string_at(message, 0);
  std::optional<std::string> text = string_at(message, 1);
  if (!sender_address || !text) return;
  std::optional<url::Url> sender = url::Url::parse(*sender_address);
  if (!sender) return;
  // The reply is given only a weak reference to the view.
  web_view->hooks().page_message(web_view->shared_from_this(), std::move(*text), std::move(*sender),
                                 make_page_reply(web_view->weak_from_this(), reply));
}

// The engine's callback: whatever fails in it fails this message only.
gboolean on_relay_message(WebKitUserContentManager* /*content*/, JSCValue* message,
                          WebKitScriptMessageReply* reply, gpointer data) {
  try {
    hand_to_hook(message, reply, static_cast<GtkWebView*>(data));
  } catch (...) {
    log_line("a page message failed");
  }
  // Returns TRUE for every message, whether it was handled or dropped.
  return TRUE;
}

}  // namespace

glib::ObjectPtr<WebKitUserContentManager> create_page_content(
    const std::vector<PageScript>& page_scripts) {
  auto content = glib::adopt(webkit_user_content_manager_new());
  // With a reply: answers go back to the relay of the frame that posted.
  webkit_user_content_manager_register_script_message_handler_with_reply(
      content.get(), kRelayHandler, kRelayWorld);
  add_script(content.get(), relay_source(), kRelayWorld);
  add_script(content.get(), std::string(embedded::ipc_js), nullptr);
  // Every entry goes to every frame, whatever its main-frame flag says.
  for (const auto& script : page_scripts) add_script(content.get(), script.source, nullptr);
  return content;
}

void connect_page_messages(WebKitUserContentManager* content, GtkWebView* web_view) {
  // The signal's detail must match the handler name registered in create_page_content. web_view is
  // the signal data, so disconnect_all in web_view.cpp ends this connection through that pointer.
  const std::string signal = std::string("script-message-with-reply-received::") + kRelayHandler;
  g_signal_connect(content, signal.c_str(), G_CALLBACK(on_relay_message), web_view);
}

}  // namespace zentario::host::linux
