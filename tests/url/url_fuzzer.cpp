// libFuzzer target for the URL parser: the input is parsed on its own and
// against a base, the result is parsed again from its serialisation (which
// must give the same URL), and the origin and JavaScript getters are read.
// The first byte chooses a base so that relative-reference states are reached.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "url/url.h"
#include "url/url_parser.h"

namespace {

using zentario::url::Url;

// The states URL Pattern canonicalisation starts the parser in.
constexpr zentario::url::State kOverrideStates[] = {
    zentario::url::State::SchemeStart, zentario::url::State::Host,
    zentario::url::State::Hostname,    zentario::url::State::Port,
    zentario::url::State::PathStart,   zentario::url::State::OpaquePath,
    zentario::url::State::Query,       zentario::url::State::Fragment,
};

constexpr std::string_view kBases[] = {
    "https://user:pw@app.example:8443/a/b/c?q#f",
    "file:///C:/dir/file",
    "mailto:someone@example.com",
    "non-special://host/a/b",
};

void check_round_trip(const Url& url) {
  const auto again = Url::parse(url.href());
  // The serialisation of a parsed URL parses to the same URL.
  if (!again || again->href() != url.href()) {
    std::fprintf(stderr, "%s does not parse again to itself\n", url.href().c_str());
    std::abort();
  }
  (void)url.origin();
  (void)url.js_host();
  (void)url.search();
  (void)url.hash();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string_view input(reinterpret_cast<const char*>(data) + 1, size - 1);
  const auto base = Url::parse(kBases[data[0] % std::size(kBases)]);
  if (const auto url = Url::parse(input)) check_round_trip(*url);
  if (const auto url = Url::parse(input, &*base)) check_round_trip(*url);
  (void)zentario::url::percent_decode(input);
  // The state override as URL Pattern canonicalisation uses it.
  zentario::url::UrlRecord record = base->record();
  zentario::url::basic_url_parse(input, record,
                                 kOverrideStates[data[0] % std::size(kOverrideStates)]);
  return 0;
}
