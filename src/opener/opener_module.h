// The feature module "opener": the page commands "open_url", "open_path" and
// "reveal_item_in_dir". The access list grants these commands to no page;
// should one ever be granted, open_url opens only absolute addresses of the
// hand-off schemes (navigation/hand_off.h), and the two file commands refuse
// every call. Clicks that leave the window never come here: the window's own
// script turns them into external-open requests for the navigation policy.
//
// Registration (application assembly, first of the feature modules):
//   auto opener = std::shared_ptr<opener::ExternalOpener>(opener::create_system_opener());
//   modules.push_back(std::make_unique<opener::OpenerModule>(opener));
#pragma once

#include <memory>
#include <string_view>

#include "bridge/module.h"
#include "opener/external_opener.h"

namespace zentario::opener {

class OpenerModule final : public bridge::Module {
 public:
  explicit OpenerModule(std::shared_ptr<ExternalOpener> opener);

  std::string_view name() const override { return "opener"; }
  bridge::Commands commands() override;

 private:
  Expected<bridge::Json> open_url(const bridge::Invocation& call);

  std::shared_ptr<ExternalOpener> opener_;
};

}  // namespace zentario::opener
