#include "opener/opener_module.h"

#include "navigation/hand_off.h"
#include "url/url.h"

namespace zentario::opener {

OpenerModule::OpenerModule(std::shared_ptr<ExternalOpener> opener) : opener_(std::move(opener)) {}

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
  const std::string target = address ? navigation::hand_off_text(*address) : std::string();
  if (target.empty()) {
    call.answer.reject("Not allowed to open url " + *text);
    return;
  }
  // The hand-off form: what the system sees is exactly what was checked.
  const auto opened = opener_->open(target);
  if (!opened) {
    call.answer.reject(opened.error());
    return;
  }
  call.answer.resolve(nullptr);
}

}  // namespace zentario::opener
