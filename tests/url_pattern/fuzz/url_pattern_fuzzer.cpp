// libFuzzer target: URL pattern compilation and matching. The input is split at
// the first newline into a constructor string and a URL to test against it.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "url/remote_pattern.h"
#include "url/url_pattern.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::size_t newline = input.find('\n');
  const std::string_view pattern_text = input.substr(0, newline);
  const std::string_view url = newline == std::string_view::npos
                                   ? std::string_view("https://a.example/b?c#d")
                                   : input.substr(newline + 1);

  if (auto pattern = zentario::url::UrlPattern::compile(pattern_text, "https://base.example/p/")) {
    (void)pattern->test(zentario::url::UrlPatternInput(url));
    (void)pattern->exec(zentario::url::UrlPatternInput(url));
    (void)pattern->pathname();
  }
  if (auto remote = zentario::url::compile_remote_pattern(pattern_text)) {
    (void)zentario::url::remote_pattern_matches(remote.value(), url);
  }
  return 0;
}
