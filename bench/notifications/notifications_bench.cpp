// Run: build/<dir>/bench/notifications/notifications_bench [count]
// Starts its own session bus and notification server.
#include <dirent.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "bridge/worker_pool.h"
#include "bus_fixture.h"
#include "notifications/linux/freedesktop_poster.h"
#include "notifications/notification_module.h"
#include "notifications/platform.h"
#include "support/module_caller.h"

using namespace zentario;
using namespace zentario::notifications;
using Clock = std::chrono::steady_clock;

namespace {

// Returns the number after the first /proc/self/status line that starts with key, e.g. "VmRSS:
// 12345 kB" gives 12345, since strtol skips the spaces and stops at " kB"; returns -1 if no line
// matches.
long status_value(const char* key) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind(key, 0) == 0)
      return std::strtol(line.c_str() + std::string(key).size(), nullptr, 10);
  }
  return -1;
}

double micros(Clock::duration d) { return std::chrono::duration<double, std::micro>(d).count(); }

}  // namespace

int main(int argc, char** argv) {
  // Defaults to 1000 calls; std::atoi yields 0 for text that is not a number.
  const int count = argc > 1 ? std::atoi(argv[1]) : 1000;
  testing::PrivateSessionBus bus;
  testing::FakeNotificationServer server;
  bridge::WorkerPool workers(2);
  auto poster = std::make_shared<linux::FreedesktopPoster>("ZENTARIO AI");
  NotificationModule module(
      NotificationModule::Services{"ZENTARIO AI", "ai.zentario.desktop", poster,
                                   [] { return executable_folder(); }},
      workers);
  testing::ModuleCaller caller;
  const bridge::Json arguments = {
      {"options", {{"title", "Hi"}, {"body", "There"}, {"sound", "IM"}}}};

  // 1. notify answer latency, one call at a time (answered on the calling thread).
  // The server's lines are read as they come, so its output never blocks it.
  std::vector<double> latencies;
  const auto start = Clock::now();
  std::thread reader([&] {
    for (int i = 0; i < count; ++i) server.next_notification();
  });
  for (int i = 0; i < count; ++i) {
    const auto before = Clock::now();
    // Only the call itself is timed; delivery to the server is read by the reader thread.
    caller.call(module, "notify", arguments);
    latencies.push_back(micros(Clock::now() - before));
  }
  reader.join();
  // This time runs from before the reader started until it joined, so it covers every delivery,
  // not just the answers.
  const double delivered_seconds = std::chrono::duration<double>(Clock::now() - start).count();
  std::sort(latencies.begin(), latencies.end());
  std::printf(
      "notify answer latency (host side, %d calls): median %.1f us, p99 %.1f us, max %.1f us\n",
      count, latencies[latencies.size() / 2], latencies[latencies.size() * 99 / 100],
      latencies.back());
  std::printf("unwatched notifications delivered to the server: %d in %.3f s = %.0f per second\n",
              count, delivered_seconds, count / delivered_seconds);

  // 2. 1,000 watched notifications waiting for their first outcome.
  const long rss_before = status_value("VmRSS:");
  const long threads_before = status_value("Threads:");
  // A listener for "actionPerformed" on channel 1 is registered before the next batch, so those
  // notifications are sent while it is in place.
  caller.call(module, "register_listener",
              {{"event", "actionPerformed"}, {"handler", "__CHANNEL__:1"}});
  const int watched = 1000;
  const auto watched_start = Clock::now();
  std::vector<unsigned> ids;
  // The std::thread object is reused. ids is written only by this reader and read after join. A
  // notification the server does not return adds no id, so ids.size() can be below watched.
  reader = std::thread([&] {
    for (int i = 0; i < watched; ++i) {
      if (auto received = server.next_notification()) ids.push_back(received->id);
    }
  });
  for (int i = 0; i < watched; ++i) caller.call(module, "notify", arguments);
  reader.join();
  const double watched_seconds =
      std::chrono::duration<double>(Clock::now() - watched_start).count();
  std::printf("watched notifications delivered: %zu in %.3f s = %.0f per second\n", ids.size(),
              watched_seconds, static_cast<double>(ids.size()) / watched_seconds);
  // VmRSS is read again for the per-notification figure: the growth in kB divided by 1000.
  std::printf(
      "with %d watched notifications waiting: threads %ld -> %ld, VmRSS %ld kB -> %ld kB "
      "(%.1f kB each)\n",
      watched, threads_before, status_value("Threads:"), rss_before, status_value("VmRSS:"),
      static_cast<double>(status_value("VmRSS:") - rss_before) / watched);

  // Clicking them all: every click reaches the page once.
  const auto click_start = Clock::now();
  // Each received id gets the "default" action, then the caller's view is waited on for as many
  // scripts as there were ids.
  for (const unsigned id : ids) server.invoke(id, "default");
  const auto scripts = caller.view().wait_for_scripts(ids.size());
  const double click_seconds = std::chrono::duration<double>(Clock::now() - click_start).count();
  std::printf("clicks reported to the page: %zu of %zu in %.3f s\n", scripts.size(), ids.size(),
              click_seconds);
  std::fflush(stdout);
  // quick_exit runs no destructors of locals or statics and does not flush stdio, hence the fflush
  // just before it.
  std::quick_exit(0);
}
