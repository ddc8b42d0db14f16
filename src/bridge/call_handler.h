// Handling one call: invoke key, access list, module lookup, in that order.
// Runs on the user-interface thread, one call at a time, so it holds no lock
// of its own.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "bridge/call_request.h"
#include "bridge/channel.h"
#include "bridge/document_generations.h"
#include "bridge/module.h"
#include "bridge/module_registry.h"
#include "bridge/origin.h"
#include "config/access_list.h"

namespace zentario::bridge {

class CallHandler {
 public:
  // modules in registration order; the channel module goes after them.
  CallHandler(config::AccessList access_list, std::string invoke_key, OriginClassifier classifier,
              std::vector<std::unique_ptr<Module>> modules);

  // Answers through sink exactly once, or never when the call is dropped for
  // a wrong invoke key (then returns false).
  bool handle(CallRequest request, std::shared_ptr<host::WebView> view, AnswerSink sink);

  // The view shows a new top-level document: channels and parked messages of
  // the ones before it end.
  void document_started(const host::WebView& view);

  std::vector<std::string> module_page_scripts() const { return registry_.page_scripts(); }
  const std::shared_ptr<ChannelStore>& channel_store() const { return store_; }
  const std::shared_ptr<DocumentGenerations>& documents() const { return documents_; }

 private:
  void dispatch_to_module(CallRequest& request, std::shared_ptr<host::WebView> view,
                          std::vector<config::Grant> grants, AnswerSink sink);

  config::AccessList access_list_;
  std::string invoke_key_;
  OriginClassifier classifier_;
  std::shared_ptr<ChannelStore> store_;
  std::shared_ptr<DocumentGenerations> documents_;
  ModuleRegistry registry_;
};

}  // namespace zentario::bridge
