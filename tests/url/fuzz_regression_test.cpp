// The fuzzer's kept inputs (fuzz_regressions/: hand-written seeds "seed-*" and
// every input it once failed on, one file each, in the fuzzer's own format:
// the first byte chooses the base). Each must parse without crashing, and a
// URL that parses must parse again from its serialisation to the same URL.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "url/url.h"
#include "url/url_parser.h"

namespace zentario::url {
namespace {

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

void expect_round_trip(const std::optional<Url>& url, const std::string& name) {
  if (!url) return;
  const auto again = Url::parse(url->href());
  ASSERT_TRUE(again) << name << ": " << url->href() << " does not parse again";
  EXPECT_EQ(again->href(), url->href()) << name;
}

TEST(UrlFuzzRegressions, StoredInputsParseAndRoundTrip) {
  const std::filesystem::path folder = ZENTARIO_URL_FUZZ_INPUTS;
  ASSERT_TRUE(std::filesystem::is_directory(folder)) << folder;
  int count = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    if (!entry.is_regular_file()) continue;
    std::ifstream file(entry.path(), std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(file)),
                            std::istreambuf_iterator<char>());
    if (bytes.empty()) continue;
    ++count;
    const std::string name = entry.path().filename().string();
    const std::string input = bytes.substr(1);
    const auto base = Url::parse(kBases[static_cast<unsigned char>(bytes[0]) % std::size(kBases)]);
    expect_round_trip(Url::parse(input), name);
    expect_round_trip(Url::parse(input, &*base), name);
    UrlRecord record = base->record();
    basic_url_parse(
        input, record,
        kOverrideStates[static_cast<unsigned char>(bytes[0]) % std::size(kOverrideStates)]);
  }
  EXPECT_GT(count, 0);
}

}  // namespace
}  // namespace zentario::url
