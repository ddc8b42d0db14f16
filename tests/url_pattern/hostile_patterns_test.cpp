// Hand-made hostile patterns, in the fuzzer's format (pattern, newline,
// address; without a newline a fixed address), through the fuzzer's own entry
// point: each must compile or fail cleanly, and testing must give an answer or
// an error, never crash. The fuzzer's kept inputs are replayed beside these.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

void run_input(const std::string& input) {
  LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(input.data()), input.size());
}

TEST(UrlPatternFuzzTarget, HostileInputs) {
  const std::string cases[] = {
      std::string(30000, '('),
      std::string(20000, '{') + std::string(20000, '}'),
      "https://example.com/" + std::string(10000, '(') + "?:a" + std::string(10000, ')'),
      "https://example.com/(" + std::string(300, '(') + "?:a" + std::string(301, ')'),
      [] {
        std::string many_names = "https://example.com";
        for (int i = 0; i < 5000; ++i) many_names += "/:n" + std::to_string(i);
        return many_names;
      }(),
      "https://example.com/" + std::string(40000, '*'),
      "https://example.com/" + std::string(30000, '\\'),
      "https://" + std::string(30000, ':') + "/",
      "https://[" + std::string(30000, '[') + "/",
      std::string("https://example.com/\0\xFF\xED\xA0\x80(\xC3)", 28),
      "https://example.com/((?<n>a)(?<n>b))",
      "https://example.com/((?:a{1000}){1000})",
      "https://example.com/(\\u{110000})",
      "https://example.com/([\\p{Unknown_Property}])",
      "\\",
      ":",
      "(",
      "{",
      "*:*@*:*/*?*#*",
  };
  for (const auto& input : cases) {
    SCOPED_TRACE(input.substr(0, 60));
    run_input(input);
  }
}

}  // namespace
