// Round trips through the host side of the bridge, in process: a scheme
// request goes in, the answer comes out. Beside them the same loop against a
// handler that answers at once, as the floor any bridge sits on.
//   build/<dir>/bench/bridge/bridge_bench
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <functional>
#include <regex>
#include <string>
#include <vector>

#include "bridge/bridge.h"
#include "bridge/channel.h"
#include "bridge/command_table.h"
#include "config/access_list.h"
#include "support/fake_web_view.h"

using namespace zentario;
using Clock = std::chrono::steady_clock;

namespace {

// The invoke key sent in every request built by request() and embedded in the page message below;
// the bridge in main is constructed with this same value.
constexpr const char* kKey = "bench-key-0123456789";

// Answers "plugin:bench|echo" with its argument and "plugin:bench|stream" by
// sending its argument through the channel named "onMessage".
class BenchModule : public bridge::Module {
 public:
  // The module registers as "notification" with the single command "notify", so the path
  // "plugin%3Anotification%7Cnotify" used in main reaches notify below.
  std::string_view name() const override { return "notification"; }
  bridge::Commands commands() override {
    // The table is static, so it is built once however often commands() runs; bind_commands ties
    // its member pointers to this instance.
    static const bridge::CommandTable<BenchModule> table = {{"notify", &BenchModule::notify}};
    return bridge::bind_commands(table, *this);
  }

 private:
  // The answer depends on the argument's shape. A raw (octet-stream) body is echoed raw. JSON with
  // an "onMessage" channel sends its "message" field through that channel and resolves null. Any
  // other JSON is echoed back.
  void notify(const bridge::Invocation& call) {
    if (call.args.is_raw()) {
      call.answer.resolve_raw(call.args.raw());
    } else if (auto channel = call.args.channel("onMessage")) {
      channel->send(call.args.json().at("message"));
      call.answer.resolve(nullptr);
    } else {
      call.answer.resolve(call.args.json());
    }
  }
};

// Passing json = false switches the content type to octet-stream, which sends notify down its raw
// branch; callback and error ids are fixed at 1 and 2.
host::SchemeRequest request(std::string command, std::string body, bool json = true) {
  return host::SchemeRequest{
      "POST",
      "ipc://localhost/" + command,
      {{"Content-Type", json ? "application/json" : "application/octet-stream"},
       {"Origin", "https://app.zentario.ai"},
       {"Zentario-Callback", "1"},
       {"Zentario-Error", "2"},
       {"Zentario-Invoke-Key", kKey}},
      std::move(body),
      "main"};
}

struct Figures {
  double per_second;
  double median_us;
  double p99_us;
  double cpu_us;  // processor time per round trip: steadier than wall time on a busy machine
};

// Each call is timed on its own for the percentiles, and the loop as a whole for the rate. With
// 20000 rounds the median is element 10000 and p99 element 19800; with 10 rounds p99 is element 9,
// the slowest.
Figures measure(int rounds, const std::function<void()>& round_trip) {
  std::vector<double> micros;
  micros.reserve(rounds);
  const std::clock_t cpu_start = std::clock();
  const auto start = Clock::now();
  for (int i = 0; i < rounds; ++i) {
    const auto t0 = Clock::now();
    round_trip();
    micros.push_back(std::chrono::duration<double, std::micro>(Clock::now() - t0).count());
  }
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  // std::clock counts processor time for the whole loop, so this is the average per round trip
  // rather than a per-call figure.
  const double cpu = 1e6 * static_cast<double>(std::clock() - cpu_start) / CLOCKS_PER_SEC / rounds;
  std::sort(micros.begin(), micros.end());
  return {rounds / seconds, micros[micros.size() / 2], micros[micros.size() * 99 / 100], cpu};
}

void print(const char* name, const Figures& f, double bytes = 0) {
  std::printf("%-38s %9.0f/s  median %9.1f us  p99 %9.1f us  cpu %9.1f us", name, f.per_second,
              f.median_us, f.p99_us, f.cpu_us);
  // Throughput is bytes per round trip times round trips per second; for example, 2 MiB at 50 per
  // second prints about 104.9 MB/s.
  if (bytes > 0) std::printf("  %8.1f MB/s", bytes * f.per_second / 1e6);
  std::printf("\n");
}

}  // namespace

int main() {
  std::vector<std::unique_ptr<bridge::Module>> modules;
  modules.push_back(std::make_unique<BenchModule>());
  bridge::Bridge bridge(*config::make_access_list("app.zentario.ai"), kKey,
                        *url::Url::parse("https://app.zentario.ai/"), std::move(modules));
  auto view = std::make_shared<testing::FakeWebView>();
  std::size_t answered = 0;
  // The responder counts each answer's body size plus one, so even empty answers show up in the
  // total printed at the end.
  const host::SchemeResponder respond = [&](host::SchemeResponse r) {
    answered += r.body.size() + 1;
  };
  // Percent-encoded "plugin:notification|notify" (%3A is ':' and %7C is '|').
  const std::string notify = "plugin%3Anotification%7Cnotify";

  // The floor: a handler that answers every request at once.
  const Figures floor = measure(50000, [&] {
    // The floor builds a response and calls the same responder, with no bridge in between.
    respond(host::SchemeResponse{200, {{"Content-Type", "application/json"}}, "null"});
  });
  print("minimal handler (answers at once)", floor);

  const Figures small = measure(20000, [&] {
    bridge.handle_scheme_request(view, request(notify, R"({"title":"hi"})"), respond);
  });
  print("small invoke, scheme transport", small);
  std::printf("%-38s %9.3fx the minimal handler's round trips per second\n", "",
              small.per_second / floor.per_second);

  // The same invoke as a page message: the command, callback and error ids, and key travel inside
  // the JSON text instead of in headers.
  const std::string message =
      R"({"cmd":"plugin:notification|notify","callback":1,"error":2,"payload":{"title":"hi"},)"
      R"("options":{},"__ZENTARIO_INVOKE_KEY__":")" +
      std::string(kKey) + "\"}";
  const url::Url sender = *url::Url::parse("https://app.zentario.ai/");
  print("small invoke, message channel",
        measure(20000, [&] { bridge.handle_page_message(view, message, sender); }));

  // A JSON string of 2^20 'x' characters. Wrapped as {"text": ...} it takes notify's JSON echo
  // branch, so 1 MiB goes in and 1 MiB comes back, hence 2 MiB per round.
  const std::string mega_json = "\"" + std::string(1 << 20, 'x') + "\"";
  print("1 MB JSON argument (echoed)",
        measure(10,
                [&] {
                  bridge.handle_scheme_request(
                      view, request(notify, R"({"text":)" + mega_json + "}"), respond);
                }),
        2.0 * (1 << 20));
  print("1 MB raw argument (echoed)",
        measure(100,
                [&] {
                  bridge.handle_scheme_request(
                      view, request(notify, std::string(1 << 20, 'r'), false), respond);
                }),
        2.0 * (1 << 20));

  // 1 MB channel message: the send parks it, the page's fetch takes it.
  static const std::regex data_id(R"re("Zentario-Channel-Id": "(\d+)")re");
  // "__CHANNEL__:9" names the channel passed as "onMessage", so notify sends the 1 MiB message
  // through it.
  const std::string send_body = R"({"onMessage":"__CHANNEL__:9","message":)" + mega_json + "}";
  // A separate view keeps this test's scripts apart, so scripts().back() below is the one the send
  // just produced.
  auto channel_view = std::make_shared<testing::FakeWebView>();
  print("1 MB channel message (send + fetch)",
        measure(10,
                [&] {
                  bridge.handle_scheme_request(channel_view, request(notify, send_body), respond);
                  // The last script run on the view carries the parked message's
                  // "Zentario-Channel-Id"; the regex pulls out its digits for the fetch header.
                  const std::string script = channel_view->scripts().back();
                  std::smatch match;
                  std::regex_search(script, match, data_id);
                  auto fetch = request("plugin%3A__channel__%7Cfetch", "{}");
                  fetch.headers.emplace_back("Zentario-Channel-Id", match[1].str());
                  // The fetch names that id and collects the message the send parked, completing
                  // one round.
                  bridge.handle_scheme_request(channel_view, std::move(fetch), respond);
                }),
        1 << 20);
  std::printf("(%s answer bytes)\n", std::to_string(answered).c_str());
  return 0;
}
