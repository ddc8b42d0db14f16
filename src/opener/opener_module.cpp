#include "opener/opener_module.h"

#include "url/url.h"
#include "zentario_opener_embedded.h"

namespace zentario::opener {
namespace {

bool may_open(std::string_view scheme) {
  return scheme == "http" || scheme == "https" || scheme == "mailto" || scheme == "tel";
}

}  // namespace

OpenerModule::OpenerModule(std::shared_ptr<ExternalOpener> opener) : opener_(std::move(opener)) {}

std::string_view OpenerModule::page_script() const { return embedded::link_interceptor_js; }

bool OpenerModule::handle(bridge::Invocation& call) {
  if (call.command == "open_url") {
    open_url(call);
    return true;
  }
  if (call.command == "open_path" || call.command == "reveal_item_in_dir") {
    // No page has a reason to reach the user's files through this module.
    call.answer.reject("Opening files is not allowed");
    return true;
  }
  return false;
}

void OpenerModule::open_url(bridge::Invocation& call) {
  const auto text = call.args.string("url");
  if (!text) {
    call.answer.reject(text.error());
    return;
  }
  const auto address = url::Url::parse(*text);
  if (!address || !may_open(address->scheme())) {
    call.answer.reject("Not allowed to open url " + *text);
    return;
  }
  // The serialised form: what the system sees is exactly what was checked.
  const auto opened = opener_->open(address->href());
  if (!opened) {
    call.answer.reject(opened.error());
    return;
  }
  call.answer.resolve(nullptr);
}

}  // namespace zentario::opener
