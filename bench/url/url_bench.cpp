// URL parsing speed: throughput over a generated mixed corpus of the kinds of
// address a web application meets (absolute addresses with paths and queries,
// IDN hosts, IPv4 and IPv6 hosts, and a quarter relative references, each
// parsed against a base that is itself parsed each time), and the time to
// parse long adversarial inputs at two sizes, whose ratio shows that parsing
// stays linear in the input's length. Inputs whose output grows several times
// over (non-ASCII and invalid UTF-8 become %XX escapes, 9 bytes per U+FFFD) no
// longer fit the processor caches at 4 MB, so their time ratio is higher
// although the work done (instructions, as callgrind counts them) grows 4 times.
//
// Built with ZENTARIO_BENCH_ADA, the same corpus also goes through ada (a
// third-party WHATWG parser compiled into this benchmark only), alternating
// rounds with this parser, and the ratio of the two throughputs is printed.
//
//   url_bench [seconds per measurement, default 1] [--corpus-only]
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "url/url.h"

#ifdef ZENTARIO_BENCH_ADA
#include "ada.h"
#endif
#ifdef ZENTARIO_BENCH_NODE
#include <unistd.h>
#endif

namespace {

using zentario::url::Url;

constexpr const char* kBase = "https://app.zentario.ai/workspace/projects/list?view=grid";

struct Item {
  std::string input;
  bool relative;  // parsed against kBase
};

std::vector<Item> make_corpus(std::size_t count) {
  std::mt19937 rng(20261216);
  const auto pick = [&](const auto& list) { return list[rng() % std::size(list)]; };
  const char* hosts[] = {
      "app.zentario.ai",      "www.example.com",  "cdn.static-assets.example.net",
      "abcdefgh.supabase.co", "xn--bcher-kva.de", "API.Example.ORG"};
  const char* idn_hosts[] = {"bücher.de",      "例え.テスト",
                             "пример.рф",      "ｆｕｌｌｗｉｄｔｈ.example",
                             "straße.example", "عربي.example"};
  const char* ip_urls[] = {"http://[2001:db8:0:0:0:0:0:1]:8080/api/v1",
                           "https://192.168.0.1/status?x=1", "http://0x7f.1/",
                           "http://[::ffff:10.0.0.1]/", "https://10.0.0.254:8443/health"};
  const char* segments[] = {"api",  "v1", "users",           "42",   "profile", "images",
                            "2026", "12", "photo%20one.jpg", "docs", "café",    "a b",
                            "..",   ".",  "index.html"};
  const char* queries[] = {"q=search+terms",
                           "page=2&sort=desc",
                           "redirect=https%3A%2F%2Fx.example%2F",
                           "utm_source=news&utm_medium=email",
                           "filter[name]=ä&x={}",
                           ""};
  const char* relatives[] = {
      "../assets/app.js",           "./style.css",        "?tab=settings", "#section-3",
      "//cdn.example.net/lib.js",   "/absolute/path?x=1", "img/logo.svg",  "..\\..\\back\\slashes",
      "mailto:support@zentario.ai", "tel:+1-555-0100"};
  std::vector<Item> items;
  items.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    std::string s;
    switch (rng() % 8) {
      case 0:
      case 1:
        items.push_back({pick(relatives), true});
        continue;
      case 2:
        s = std::string("https://") + pick(idn_hosts) + "/" + pick(segments);
        break;
      case 3:
        s = pick(ip_urls);
        break;
      default:
        s = std::string(rng() % 4 == 0 ? "http://" : "https://") + pick(hosts);
        if (rng() % 5 == 0) s += ":8443";
        for (unsigned n = rng() % 6; n > 0; --n) s += std::string("/") + pick(segments);
        if (const std::string q = pick(queries); !q.empty()) s += "?" + q;
        if (rng() % 4 == 0) s += "#top";
        break;
    }
    items.push_back({s, false});
  }
  return items;
}

// Processor time of this process: steadier than wall time on a busy machine.
template <typename F>
double cpu_seconds_for(F&& f) {
  const std::clock_t start = std::clock();
  f();
  return static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC;
}

// One pass over the corpus with this parser; returns how many parsed. The
// href is read so that no parser can skip building it.
std::size_t parse_corpus_here(const std::vector<Item>& corpus) {
  std::size_t parsed = 0;
  for (const auto& item : corpus) {
    const auto url =
        item.relative ? Url::parse(item.input, std::string_view(kBase)) : Url::parse(item.input);
    parsed += url && !url->href().empty() ? 1 : 0;
  }
  return parsed;
}

#ifdef ZENTARIO_BENCH_ADA
std::size_t parse_corpus_ada(const std::vector<Item>& corpus) {
  std::size_t parsed = 0;
  for (const auto& item : corpus) {
    if (item.relative) {
      const auto base = ada::parse<ada::url_aggregator>(kBase);
      if (!base) continue;
      const auto url = ada::parse<ada::url_aggregator>(item.input, &*base);
      parsed += url && !url->get_href().empty() ? 1 : 0;
    } else {
      const auto url = ada::parse<ada::url_aggregator>(item.input);
      parsed += url && !url->get_href().empty() ? 1 : 0;
    }
  }
  return parsed;
}

// Where the two parsers disagree on the corpus (they should not).
std::size_t count_disagreements(const std::vector<Item>& corpus) {
  std::size_t differ = 0;
  for (const auto& item : corpus) {
    const auto ours =
        item.relative ? Url::parse(item.input, std::string_view(kBase)) : Url::parse(item.input);
    const auto base = ada::parse<ada::url_aggregator>(kBase);
    const auto theirs = item.relative ? ada::parse<ada::url_aggregator>(item.input, &*base)
                                      : ada::parse<ada::url_aggregator>(item.input);
    const bool same = ours.has_value() == theirs.has_value() &&
                      (!ours || ours->href() == std::string_view(theirs->get_href()));
    if (!same) {
      if (differ < 5) std::printf("  differs: %s\n", item.input.c_str());
      ++differ;
    }
  }
  return differ;
}
#endif

#ifdef ZENTARIO_BENCH_NODE
// Node's URL on the same corpus, in a node process of its own.
void node_throughput(const std::vector<Item>& corpus, double budget, double ours) {
  char path[] = "/tmp/url_bench_corpus_XXXXXX";
  const int fd = mkstemp(path);
  if (fd < 0) return;
  close(fd);
  if (std::FILE* f = std::fopen(path, "w")) {
    for (const auto& item : corpus)
      std::fprintf(f, "%c %s\n", item.relative ? 'R' : 'A', item.input.c_str());
    std::fclose(f);
  }
  const std::string command = std::string("'") + ZENTARIO_BENCH_NODE + "' '" +
                              ZENTARIO_BENCH_NODE_SCRIPT + "' '" + path + "' '" + kBase + "' " +
                              std::to_string(budget);
  double urls = 0;
  std::size_t rounds = 0;
  double parsed = 0;
  if (std::FILE* p = popen(command.c_str(), "r")) {
    if (std::fscanf(p, "%lf %zu %lf", &urls, &rounds, &parsed) != 3) urls = 0;
    pclose(p);
  }
  std::remove(path);
  if (urls <= 0) {
    std::printf("  node URL: no figure (node did not answer)\n");
    return;
  }
  std::printf(
      "  %-12s %10.0f URLs/s  (%zu rounds, %.0f parsed per round); this parser / node: %.2f\n",
      "node URL", urls, rounds, parsed, ours / urls);
}
#endif

struct Throughput {
  double seconds = 0;
  std::size_t rounds = 0;
  std::size_t parsed = 0;
};

void corpus_throughput(double budget) {
  const auto corpus = make_corpus(10000);
  std::size_t bytes = 0;
  std::size_t relative = 0;
  for (const auto& item : corpus) {
    bytes += item.input.size();
    relative += item.relative ? 1 : 0;
  }
  std::printf("mixed corpus: %zu URLs (%zu bytes), %zu relative to a base parsed each time\n",
              corpus.size(), bytes, relative);
  Throughput here;
#ifdef ZENTARIO_BENCH_ADA
  std::printf("  ada and this parser disagree on %zu inputs\n", count_disagreements(corpus));
  Throughput ada;
#endif
  // Rounds alternate between the parsers, so that both meet the same load.
  while (here.seconds < budget) {
    here.seconds += cpu_seconds_for([&] { here.parsed += parse_corpus_here(corpus); });
    ++here.rounds;
#ifdef ZENTARIO_BENCH_ADA
    ada.seconds += cpu_seconds_for([&] { ada.parsed += parse_corpus_ada(corpus); });
    ++ada.rounds;
#endif
  }
  const auto report = [&](const char* name, const Throughput& t) {
    const double urls = static_cast<double>(corpus.size() * t.rounds) / t.seconds;
    std::printf("  %-12s %10.0f URLs/s %7.1f MB/s  (%zu rounds, %zu parsed per round)\n", name,
                urls, static_cast<double>(bytes * t.rounds) / t.seconds / 1e6, t.rounds,
                t.parsed / t.rounds);
    return urls;
  };
  const double ours = report("this parser", here);
#ifdef ZENTARIO_BENCH_ADA
  const double theirs = report("ada", ada);
  std::printf("  ratio this parser / ada: %.2f\n", ours / theirs);
#else
  std::printf("  ada: not built (set ZENTARIO_ADA_DIR to its sources to measure beside it)\n");
#endif
#ifdef ZENTARIO_BENCH_NODE
  node_throughput(corpus, budget, ours);
#endif
  (void)ours;
}

// Inputs of about `size` bytes that stress one part of the parser each.
std::vector<std::pair<const char*, std::string>> long_inputs(std::size_t size) {
  const auto repeat = [size](const std::string& prefix, const std::string& unit) {
    std::string s = prefix;
    while (s.size() + unit.size() <= size) s += unit;
    return s;
  };
  return {
      {"path segments", repeat("https://example.com", "/seg")},
      {"dot-dot segments", repeat("https://example.com/a", "/b/..")},
      {"leading dot-dots", repeat("https://example.com", "/..")},
      {"percent-encoded dots", repeat("https://example.com", "/%2e%2E")},
      {"non-ASCII path", repeat("https://example.com/", "é€😀 ")},
      {"query", repeat("https://example.com/?", "k=v&ä=<>")},
      {"fragment", repeat("https://example.com/#", "frag ment")},
      {"userinfo with @", repeat("https://", "u:p@") + "host/"},
      {"long host", repeat("https://", "label.") + "example/"},
      {"long IDN host", repeat("https://", "bücher.") + "de/"},
      {"long port zeros", repeat("https://example.com:", "0") + "/"},
      {"tabs and newlines", repeat("https://example.com/", "a\t\n")},
      {"invalid UTF-8", repeat("https://example.com/", "\xff\xe2\x82")},
      {"opaque path", repeat("mailto:", "a b ")},
      {"file drive letters", repeat("file:///C:", "/..\\C|")},
      {"backslashes", repeat("https:", "\\\\x")},
  };
}

void linearity(double budget) {
  constexpr std::size_t kSmall = 1 << 20;
  constexpr std::size_t kLarge = 4 << 20;
  const auto small = long_inputs(kSmall);
  const auto large = long_inputs(kLarge);
  std::printf(
      "long inputs: processor seconds per parse at 1 MB and 4 MB (ratio about 4 means linear)\n");
  for (std::size_t i = 0; i < small.size(); ++i) {
    const auto time = [budget](const std::string& input) {
      int runs = 0;
      double total = 0;
      while (total < budget / 8 || runs < 2) {
        total += cpu_seconds_for([&] { (void)Url::parse(input); });
        ++runs;
      }
      return total / runs;
    };
    const double t1 = time(small[i].second);
    const double t4 = time(large[i].second);
    std::printf("  %-22s %9.5f s  %9.5f s  ratio %.2f  (%.0f MB/s)\n", small[i].first, t1, t4,
                t4 / t1, static_cast<double>(large[i].second.size()) / t4 / 1e6);
  }
}

}  // namespace

int main(int argc, char** argv) {
  const double budget = argc > 1 ? std::atof(argv[1]) : 1.0;
  corpus_throughput(budget);
  if (argc > 2 && std::string_view(argv[2]) == "--corpus-only") return 0;
  linearity(budget);
  return 0;
}
