#include "opener/opener_module.h"

#include "bridge/command_table.h"
#include "navigation/hand_off.h"
#include "url/url.h"

namespace zentario::opener {

using bridge::Json;

OpenerModule::OpenerModule(std::shared_ptr<ExternalOpener> opener) : opener_(std::move(opener)) {}

bridge::Commands OpenerModule::commands() {
  // No page has a reason to reach the user's files through this module.
  static const auto refused = bridge::answers_with<OpenerModule>(
      [](OpenerModule&, const bridge::Invocation&) -> Expected<Json> {
        return make_error("Opening files is not allowed");
      });
  static const bridge::CommandTable<OpenerModule> table = {
      {"open_url", bridge::answers_with<OpenerModule>(&OpenerModule::open_url)},
      {"open_path", refused},
      {"reveal_item_in_dir", refused},
  };
  return bridge::bind_commands(table, *this);
}

Expected<Json> OpenerModule::open_url(const bridge::Invocation& call) {
  const auto text = call.args.string("url");
  if (!text) return make_error(text.error());
  const auto address = url::Url::parse(*text);
  const std::string target = address ? navigation::hand_off_text(*address) : std::string();
  if (target.empty()) return make_error("Not allowed to open url " + *text);
  // The hand-off form: what the system sees is exactly what was checked.
  const auto opened = opener_->open(target);
  if (!opened) return make_error(opened.error());
  return Json(nullptr);
}

}  // namespace zentario::opener
