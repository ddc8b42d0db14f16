// URL pattern speed: test() and exec() throughput of a few kinds of pattern
// over a generated mix of addresses (about half of them matching), compile
// throughput, and test() on long addresses at two sizes, whose ratio shows the
// cost stays linear in the address's length.
//
//   url_pattern_bench [seconds per measurement, default 1]
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <random>
#include <string>
#include <vector>

#include "url/remote_pattern.h"
#include "url/url_pattern.h"

namespace {

using zentario::url::UrlPattern;
using zentario::url::UrlPatternInput;

// Measures the processor time of this process with std::clock rather than wall time, so that other
// load on the machine counts for less; the result is in seconds.
template <typename F>
double cpu_seconds_for(F&& f) {
  const std::clock_t start = std::clock();
  f();
  return static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC;
}

std::vector<std::string> make_addresses(std::size_t count) {
  // A fixed seed gives the same address list on every run, so figures from different runs compare
  // on identical input.
  std::mt19937 rng(20261216);
  const auto pick = [&](const auto& list) { return list[rng() % std::size(list)]; };
  const char* origins[] = {"https://app.zentario.ai", "https://app.zentario.ai:8443",
                           "http://app.zentario.ai",  "https://abcdefgh.supabase.co",
                           "https://evil.example",    "https://APP.zentario.ai",
                           "https://api.example.com", "https://xn--bcher-kva.de"};
  const char* segments[] = {"api",     "v1",   "users", "42", "chat",
                            "threads", "café", "a%20b", "..", "index.html"};
  const char* tails[] = {"", "?q=1", "?page=2&sort=desc", "#top", "?x=%7B%7D#frag"};
  std::vector<std::string> addresses;
  addresses.reserve(count);
  // Addresses shaped like what the patterns below look for, so that every
  // pattern sees matches as well as near misses.
  const char* shaped[] = {"https://abcdefgh.supabase.co/rest/v1/messages?select=*",
                          "https://acme.example.com/api/v2/users/7",
                          "https://www.example.com/users/42?tab=posts#top",
                          "http://example.com/users/x?tab=1"};
  for (std::size_t i = 0; i < count; ++i) {
    // About one address in three is taken whole from `shaped`; the rest are assembled from an
    // origin, segments and a tail.
    if (rng() % 3 == 0) {
      addresses.emplace_back(pick(shaped));
      continue;
    }
    std::string address = pick(origins);
    const std::size_t depth = rng() % 5;
    for (std::size_t d = 0; d < depth; ++d) address += std::string("/") + pick(segments);
    if (depth == 0) address += "/";
    address += pick(tails);
    addresses.push_back(std::move(address));
  }
  return addresses;
}

// Pairs the label printed in the report with the compiled pattern it describes.
struct Subject {
  const char* label;
  UrlPattern pattern;
};

// For each subject, whole passes over the addresses repeat until their summed processor time
// reaches `seconds`, so the counts are always multiples of the list's size.
void measure_tests(const std::vector<Subject>& subjects, const std::vector<std::string>& addresses,
                   double seconds) {
  std::printf("test()/exec() over %zu generated addresses\n", addresses.size());
  for (const auto& subject : subjects) {
    std::size_t tested = 0;
    std::size_t matched = 0;
    double elapsed = 0;
    while (elapsed < seconds) {
      elapsed += cpu_seconds_for([&] {
        for (const auto& address : addresses) {
          const auto result = subject.pattern.test(UrlPatternInput(address));
          // Only a result that is ok and true counts as a match; an error result counts as tested
          // but not matched.
          matched += result.ok() && result.value();
        }
      });
      tested += addresses.size();
    }
    std::size_t executed = 0;
    double exec_elapsed = 0;
    // exec() gets its own timed loop, so its rate does not share time with test().
    while (exec_elapsed < seconds) {
      exec_elapsed += cpu_seconds_for([&] {
        for (const auto& address : addresses) (void)subject.pattern.exec(UrlPatternInput(address));
      });
      executed += addresses.size();
    }
    std::printf("  %-40s test %9.0f/s (%4.1f%% match)  exec %9.0f/s\n", subject.label,
                static_cast<double>(tested) / elapsed,
                100.0 * static_cast<double>(matched) / static_cast<double>(tested),
                static_cast<double>(executed) / exec_elapsed);
  }
}

// Every text in `texts` goes through compile_remote_pattern here, including those that main
// compiles with UrlPattern::compile; results are discarded, and failures count the same as
// successes.
void measure_compile(const char* const* texts, std::size_t count, double seconds) {
  std::size_t compiled = 0;
  double elapsed = 0;
  while (elapsed < seconds) {
    elapsed += cpu_seconds_for([&] {
      for (std::size_t i = 0; i < count; ++i) (void)zentario::url::compile_remote_pattern(texts[i]);
    });
    compiled += count;
  }
  std::printf("compile_remote_pattern: %.0f patterns/s\n", static_cast<double>(compiled) / elapsed);
}

void measure_long_addresses(const UrlPattern& pattern) {
  std::printf(
      "long addresses: processor seconds per test() at 1 MB and 4 MB (ratio about 4 means "
      "linear)\n");
  // Whole units are appended until the length reaches `size`, so an address can overshoot it by
  // less than one unit.
  const auto make = [](std::size_t size, const char* unit) {
    std::string address = "https://app.zentario.ai/";
    while (address.size() < size) address += unit;
    return address;
  };
  const std::pair<const char*, const char*> kinds[] = {
      {"path segments", "segment/"}, {"dot segments", "../"}, {"percent-encoding", "caf\xC3\xA9 "}};
  for (const auto& [label, unit] : kinds) {
    double t[2];
    const std::size_t sizes[2] = {1u << 20, 4u << 20};
    // Each size is timed from a single test() call, not from repeated runs.
    for (int i = 0; i < 2; ++i) {
      const std::string address = make(sizes[i], unit);
      t[i] = cpu_seconds_for([&] { (void)pattern.test(UrlPatternInput(address)); });
    }
    std::printf("  %-18s %9.5f s  %9.5f s  ratio %.2f\n", label, t[0], t[1], t[1] / t[0]);
  }
}

// Unwraps a compiled pattern, or prints the compile error and exits with status 1, so main only
// ever holds valid patterns.
UrlPattern must(zentario::Expected<UrlPattern> pattern) {
  if (!pattern) {
    std::fprintf(stderr, "pattern failed to compile: %s\n", pattern.error().c_str());
    std::exit(1);
  }
  return std::move(pattern.value());
}

}  // namespace

int main(int argc, char** argv) {
  // With no argument each measurement runs for 1 processor second.
  const double seconds = argc > 1 ? std::atof(argv[1]) : 1.0;
  const char* const texts[] = {
      "https://app.zentario.ai",
      "https://*.supabase.co/rest/v1/*",
      "https://:tenant.example.com/api/:version(v\\d+)/:rest*",
      "http{s}?://{*.}?example.com/users/:id([0-9]+)\\?tab=*#*",
  };
  std::vector<Subject> subjects;
  // The first two subjects are compiled as remote patterns and the last two as general URL
  // patterns.
  subjects.push_back(
      {"remote: https://app.zentario.ai", must(zentario::url::compile_remote_pattern(texts[0]))});
  subjects.push_back(
      {"wildcard host and path", must(zentario::url::compile_remote_pattern(texts[1]))});
  subjects.push_back({"named groups and a regexp", must(UrlPattern::compile(texts[2]))});
  subjects.push_back({"optional groups, search and hash", must(UrlPattern::compile(texts[3]))});

  measure_tests(subjects, make_addresses(10000), seconds);
  measure_compile(texts, std::size(texts), seconds);
  // The long-address check uses the first subject, the plain origin pattern.
  measure_long_addresses(subjects[0].pattern);
  return 0;
}
