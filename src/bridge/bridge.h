// The command bridge as the application sees it: receives page calls on both
// transports, checks them and hands them to the modules, and gives the page
// scripts that create the bridge object in every frame.
//
// Wiring (on the user-interface thread, once the access list and key exist):
//   bridge::Bridge bridge(access_list, invoke_key, front_end_url, modules);
//   options.page_scripts = bridge.page_scripts("main", "main");  // then the web view's own
//   bridge.install_hooks(options.hooks);  // ipc_scheme and page_message
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "bridge/module.h"
#include "config/access_list.h"
#include "host/web_view.h"
#include "url/url.h"

namespace zentario::bridge {

class CallHandler;

class Bridge {
 public:
  // modules: in registration order (opener, notification, then the shell's
  // own); the bridge adds its channel module after them.
  Bridge(config::AccessList access_list, std::string invoke_key, url::Url front_end,
         std::vector<std::unique_ptr<Module>> modules);
  ~Bridge();
  Bridge(const Bridge&) = delete;
  Bridge& operator=(const Bridge&) = delete;

  // A request to the "ipc" scheme. Answers through respond exactly once,
  // except for calls dropped for a wrong invoke key, which are never answered.
  // The answer goes to respond on the thread that gives it (a module may
  // answer from a worker): the engine host puts it on the user-interface
  // thread, where and only where that takes a hop.
  void handle_scheme_request(std::shared_ptr<host::WebView> view, host::SchemeRequest request,
                             host::SchemeResponder respond);

  // A text posted through `ipc.postMessage`; sender is the address of the
  // frame that really posted it (the host's word, not the page's). Answers go
  // through reply when the host gives one, else as scripts run in the view,
  // in both cases from the thread that gives them, as with respond above.
  void handle_page_message(std::shared_ptr<host::WebView> view, std::string text,
                           const url::Url& sender, host::PageReply reply = {});

  // The view shows a new top-level document: what the documents before it
  // registered (channels, listeners through them, parked messages) ends.
  void handle_document_started(const host::WebView& view);

  // The bridge's page scripts (shell marker and bridge object, sender with the
  // invoke key, metadata with the labels, core), then each module's page
  // script wrapped in a function, in registration order. They go after the
  // host's own `ipc` script and before the web view's own scripts.
  std::vector<host::PageScript> page_scripts(std::string_view window_label,
                                             std::string_view webview_label) const;

  // Sets hooks.ipc_scheme, hooks.page_message and hooks.document_started to
  // this bridge (which must outlive the web view).
  void install_hooks(host::WebViewHooks& hooks);

 private:
  // A posted text that is no readable call: its error text goes to the call's
  // error handler when the envelope names one and carries the invoke key
  // (so the page's promise settles), else to the page's console.
  void answer_unreadable_message(host::WebView& view, const host::PageReply& reply,
                                 std::string_view text, const std::string& error);

  std::string invoke_key_;
  std::unique_ptr<CallHandler> handler_;
};

}  // namespace zentario::bridge
