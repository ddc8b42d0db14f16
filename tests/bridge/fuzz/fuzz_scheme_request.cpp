// Feeds arbitrary scheme requests through the whole receiving path: reader,
// key check, access list, modules, answer. Input layout: the first line is
// the method, the second the address, then "Name: value" header lines up to
// an empty line, then the body.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "bridge/bridge.h"
#include "config/access_list.h"
#include "support/fake_web_view.h"

using namespace zentario;

namespace {

std::string_view next_line(std::string_view& input) {
  const auto end = input.find('\n');
  const std::string_view line = input.substr(0, end);
  input.remove_prefix(end == std::string_view::npos ? input.size() : end + 1);
  return line;
}

struct Fixture {
  bridge::Bridge bridge{*config::make_access_list("app.zentario.ai"),
                        "fuzz-key-0123456789a",
                        *url::Url::parse("https://app.zentario.ai/"),
                        {}};
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Fixture fixture;
  std::string_view input(reinterpret_cast<const char*>(data), size);
  host::SchemeRequest request;
  request.method = std::string(next_line(input));
  request.uri = std::string(next_line(input));
  while (!input.empty()) {
    const std::string_view line = next_line(input);
    if (line.empty()) break;
    const auto colon = line.find(':');
    const std::string_view value = colon == std::string_view::npos ? "" : line.substr(colon + 1);
    request.headers.emplace_back(std::string(line.substr(0, colon)),
                                 std::string(value.substr(value.starts_with(' ') ? 1 : 0)));
  }
  request.body = std::string(input);
  request.webview_label = "main";

  int answers = 0;
  fixture.bridge.handle_scheme_request(std::make_shared<testing::FakeWebView>(), std::move(request),
                                       [&](host::SchemeResponse) { ++answers; });
  if (answers > 1) __builtin_trap();  // never more than one answer per request
  return 0;
}
