// Feeds arbitrary texts to the message channel: the parser, the call
// handling and the answer scripts.
#include <cstddef>
#include <cstdint>
#include <string>

#include "bridge/bridge.h"
#include "config/access_list.h"
#include "support/fake_web_view.h"

using namespace zentario;

namespace {

struct Fixture {
  bridge::Bridge bridge{*config::make_access_list("app.zentario.ai"),
                        "fuzz-key-0123456789a",
                        *url::Url::parse("https://app.zentario.ai/"),
                        {}};
  url::Url sender = *url::Url::parse("https://app.zentario.ai/chat");
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Fixture fixture;
  auto view = std::make_shared<testing::FakeWebView>();
  fixture.bridge.handle_page_message(view, std::string(reinterpret_cast<const char*>(data), size),
                                     fixture.sender);
  if (view->scripts().size() > 1) __builtin_trap();  // one answer or console line at most
  return 0;
}
