// Start-up benchmark: what the user sees of start-up. For each program given,
// the time from process start until the page's header is on the screen (read
// back from the X server, not reported by the page), with a fresh profile
// ("cold") and with a profile used before ("warm"), and the memory of all
// the program's processes (PSS) one second after that first frame. Programs
// run alternately; the bench prints medians and the ratio to the first
// program (the yardstick).
//
// Usage (under a 24-bit display, e.g. xvfb-run -a -s "-screen 0 1920x1080x24"):
//   startup_bench [--runs N] [--port P] [--tls CERT KEY] [--site DIR]
//                 [--chromium PATH | --no-chromium] PROGRAM...
// PROGRAM is one argument, a command as in a shell: optional NAME=VALUE
// environment settings, the executable, its arguments; the page's address is
// appended. A program with a fixed address (the application built for the demo
// host) needs --port and --tls to match that address. Chromium's app window
// (Debian's /usr/bin/chromium, when present) runs as the last program, on the
// same page, trusting the same certificate by its key's hash.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "process_tree.h"
#include "screen_probe.h"
#include "site_server.h"

extern char** environ;

namespace {

using zentario::bench::Rgb;
using zentario::bench::ScreenProbe;
using Clock = std::chrono::steady_clock;

// The start colour of the demo page's header gradient, seen near its left edge.
constexpr Rgb kHeader{0x43, 0x38, 0xca};
constexpr int kTolerance = 24;
// Near the left edge of a window at the screen's left (the bare windows and
// Chromium, placed there) and of one centred on a 1920-wide screen (this
// program's first start, 1280 wide).
constexpr int kColumns[] = {12, 332};
constexpr int kRows = 400;
constexpr int kMinPixels = 8;
constexpr auto kPoll = std::chrono::milliseconds(2);
constexpr auto kGiveUp = std::chrono::seconds(60);

struct Program {
  std::string label;
  std::vector<std::string> environment;  // NAME=VALUE
  std::vector<std::string> command;
  bool chromium = false;
};

struct Sample {
  double first_paint_ms = 0;
  double pss_mb = 0;
  int processes = 0;
  std::map<std::string, double> cpu_at_paint;  // seconds per process name
};

Program parse_program(const std::string& text) {
  Program program;
  std::istringstream words(text);
  std::string word;
  while (words >> word) {
    if (program.command.empty() && word.find('=') != std::string::npos)
      program.environment.push_back(word);
    else
      program.command.push_back(word);
  }
  program.label = program.command.empty()
                      ? text
                      : std::filesystem::path(program.command.front()).filename().string();
  for (const auto& setting : program.environment) program.label += " " + setting;
  for (std::size_t i = 1; i < program.command.size(); ++i)
    program.label += " " + program.command[i];
  return program;
}

// Base64 of the SHA-256 of the certificate's public key (what Chromium's
// --ignore-certificate-errors-spki-list takes).
std::string spki_hash(const std::string& cert) {
  const std::string pipeline = "openssl x509 -in '" + cert +
                               "' -pubkey -noout | openssl pkey -pubin -outform der | "
                               "openssl dgst -sha256 -binary | openssl enc -base64";
  FILE* pipe = popen(pipeline.c_str(), "r");
  if (pipe == nullptr) return {};
  char buffer[128] = {};
  std::string hash;
  while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) hash += buffer;
  pclose(pipe);
  while (!hash.empty() && (hash.back() == '\n' || hash.back() == '\r')) hash.pop_back();
  return hash;
}

struct Run {
  const Program& program;
  std::filesystem::path profile;
  std::string address;
  std::string spki;
};

std::vector<std::string> arguments(const Run& run) {
  std::vector<std::string> args = run.program.command;
  if (run.program.chromium) {
    args.push_back("--user-data-dir=" + (run.profile / "chromium").string());
    args.insert(args.end(),
                {"--no-first-run", "--no-default-browser-check", "--disable-background-networking",
                 "--disable-component-update", "--disable-sync", "--password-store=basic",
                 "--window-position=0,0", "--window-size=1280,820"});
    if (geteuid() == 0) args.push_back("--no-sandbox");
    if (!run.spki.empty()) args.push_back("--ignore-certificate-errors-spki-list=" + run.spki);
    args.push_back("--app=" + run.address);
  } else {
    args.push_back(run.address);
  }
  return args;
}

std::vector<std::string> environment(const Run& run) {
  std::vector<std::string> env;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string setting = *entry;
    if (setting.rfind("XDG_DATA_HOME=", 0) == 0 || setting.rfind("XDG_CACHE_HOME=", 0) == 0 ||
        setting.rfind("XDG_CONFIG_HOME=", 0) == 0)
      continue;
    env.push_back(setting);
  }
  env.push_back("XDG_DATA_HOME=" + (run.profile / "data").string());
  env.push_back("XDG_CACHE_HOME=" + (run.profile / "cache").string());
  env.push_back("XDG_CONFIG_HOME=" + (run.profile / "config").string());
  for (const auto& setting : run.program.environment) env.push_back(setting);
  return env;
}

std::vector<char*> pointers(std::vector<std::string>& strings) {
  std::vector<char*> result;
  for (auto& s : strings) result.push_back(s.data());
  result.push_back(nullptr);
  return result;
}

bool header_shown(ScreenProbe& probe) {
  for (int column : kColumns) {
    if (probe.shows(kHeader, kTolerance, column, kRows, kMinPixels)) return true;
  }
  return false;
}

// Ends the program and every process it started, and waits until its window
// has left the screen.
void end_program(pid_t pid, ScreenProbe& probe) {
  std::vector<pid_t> processes = zentario::bench::with_descendants(pid);
  for (pid_t process : processes) kill(process, SIGTERM);
  kill(-pid, SIGTERM);
  const auto deadline = Clock::now() + std::chrono::seconds(5);
  bool reaped = false;
  while (Clock::now() < deadline) {
    if (!reaped && waitpid(pid, nullptr, WNOHANG) == pid) reaped = true;
    bool any = !reaped;
    for (pid_t process : processes) any = any || (process != pid && kill(process, 0) == 0);
    if (!any) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  for (pid_t process : processes) kill(process, SIGKILL);
  kill(-pid, SIGKILL);
  if (!reaped) waitpid(pid, nullptr, 0);
  const auto gone = Clock::now() + std::chrono::seconds(5);
  while (header_shown(probe) && Clock::now() < gone)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
}

std::optional<Sample> measure(const Run& run, ScreenProbe& probe) {
  std::filesystem::create_directories(run.profile);
  std::vector<std::string> args = arguments(run);
  std::vector<std::string> env = environment(run);
  std::vector<char*> argv = pointers(args);
  std::vector<char*> envp = pointers(env);
  std::fflush(nullptr);
  const auto started = Clock::now();
  const pid_t pid = fork();
  if (pid == 0) {
    setpgid(0, 0);
    if (!std::freopen("/dev/null", "w", stdout) || !std::freopen("/dev/null", "w", stderr))
      _exit(126);
    execve(argv[0], argv.data(), envp.data());
    _exit(127);
  }
  std::optional<Sample> sample;
  while (Clock::now() - started < kGiveUp) {
    if (header_shown(probe)) {
      sample = Sample{};
      sample->first_paint_ms =
          std::chrono::duration<double, std::milli>(Clock::now() - started).count();
      for (const auto& process :
           zentario::bench::processor_times(zentario::bench::with_descendants(pid)))
        sample->cpu_at_paint[process.name] += process.seconds;
      break;
    }
    if (waitpid(pid, nullptr, WNOHANG) == pid) return std::nullopt;
    std::this_thread::sleep_for(kPoll);
  }
  if (sample) {
    std::this_thread::sleep_for(std::chrono::seconds(1));
    const auto processes = zentario::bench::with_descendants(pid);
    sample->pss_mb = static_cast<double>(zentario::bench::total_pss_kb(processes)) / 1024.0;
    sample->processes = static_cast<int>(processes.size());
  }
  end_program(pid, probe);
  return sample;
}

double median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

std::string load_average() {
  std::ifstream in("/proc/loadavg");
  std::string one, five, fifteen;
  in >> one >> five >> fifteen;
  return one + " " + five + " " + fifteen;
}

}  // namespace

int main(int argc, char** argv) {
  int runs = 7;
  int port = 0;
  std::string cert;
  std::string key;
  std::filesystem::path site = ZENTARIO_BENCH_SITE;
  std::string chromium = "/usr/bin/chromium";
  std::vector<Program> programs;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--runs" && i + 1 < argc) {
      runs = std::stoi(argv[++i]);
    } else if (arg == "--port" && i + 1 < argc) {
      port = std::stoi(argv[++i]);
    } else if (arg == "--tls" && i + 2 < argc) {
      cert = argv[++i];
      key = argv[++i];
    } else if (arg == "--site" && i + 1 < argc) {
      site = argv[++i];
    } else if (arg == "--chromium" && i + 1 < argc) {
      chromium = argv[++i];
    } else if (arg == "--no-chromium") {
      chromium.clear();
    } else {
      programs.push_back(parse_program(arg));
    }
  }
  if (programs.empty()) {
    programs = {parse_program(ZENTARIO_BENCH_REFERENCE), parse_program(ZENTARIO_BENCH_HOST)};
  }
  if (!chromium.empty() && access(chromium.c_str(), X_OK) == 0) {
    Program browser = parse_program(chromium);
    browser.label = "chromium --app";
    browser.chromium = true;
    programs.push_back(browser);
  }
  for (const auto& program : programs) {
    if (program.command.empty() || access(program.command.front().c_str(), X_OK) != 0) {
      std::fprintf(stderr, "not an executable: %s\n", program.label.c_str());
      return 2;
    }
  }

  std::string error;
  auto probe = ScreenProbe::open(&error);
  if (!probe) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  if (header_shown(*probe)) {
    std::fprintf(stderr, "the page's header colour is already on the screen\n");
    return 1;
  }
  auto server = zentario::bench::SiteServer::start(site, port, cert, key, &error);
  if (!server) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  // The yardstick and the host trust the bench's certificate (see reference.cpp).
  if (!cert.empty()) setenv("ZENTARIO_BENCH_TRUST_CERT", cert.c_str(), 1);
  const std::string spki = cert.empty() ? std::string() : spki_hash(cert);

  const std::filesystem::path home =
      std::filesystem::temp_directory_path() / ("startup-bench-" + std::to_string(getpid()));
  std::printf("page: %s (%s), screen %dx%dx%d, %d runs per program and profile\n",
              server->address().c_str(), site.c_str(), probe->width(), probe->height(),
              probe->depth(), runs);
  std::printf("load average at start: %s\n", load_average().c_str());

  // A used profile for each program, and the disk caches filled.
  for (std::size_t p = 0; p < programs.size(); ++p) {
    Run run{programs[p], home / ("warm-" + std::to_string(p)), server->address(), spki};
    if (!measure(run, *probe)) {
      std::fprintf(stderr, "%s: the page never showed\n", programs[p].label.c_str());
      return 1;
    }
  }
  std::vector<std::vector<Sample>> cold(programs.size());
  std::vector<std::vector<Sample>> warm(programs.size());
  for (int round = 0; round < runs; ++round) {
    // The order turns each round, so that no program always follows the same one.
    for (std::size_t i = 0; i < programs.size(); ++i) {
      const std::size_t p = (i + static_cast<std::size_t>(round)) % programs.size();
      const auto fresh = home / ("cold-" + std::to_string(p) + "-" + std::to_string(round));
      for (bool is_warm : {false, true}) {
        Run run{programs[p], is_warm ? home / ("warm-" + std::to_string(p)) : fresh,
                server->address(), spki};
        auto sample = measure(run, *probe);
        if (!sample) {
          std::fprintf(stderr, "%s: the page never showed\n", programs[p].label.c_str());
          return 1;
        }
        (is_warm ? warm : cold)[p].push_back(*sample);
      }
      std::error_code ignored;
      std::filesystem::remove_all(fresh, ignored);
    }
    std::fprintf(stderr, "round %d of %d done\n", round + 1, runs);
  }

  std::printf("load average at end: %s\n\n", load_average().c_str());
  std::printf("| program | first paint cold | first paint warm | PSS 1 s after first paint |\n");
  std::printf("|---|---|---|---|\n");
  double base_cold = 0;
  double base_warm = 0;
  double base_pss = 0;
  for (std::size_t p = 0; p < programs.size(); ++p) {
    std::vector<double> cold_ms, warm_ms, pss;
    for (const auto& s : cold[p]) {
      cold_ms.push_back(s.first_paint_ms);
      pss.push_back(s.pss_mb);
    }
    for (const auto& s : warm[p]) {
      warm_ms.push_back(s.first_paint_ms);
      pss.push_back(s.pss_mb);
    }
    const double c = median(cold_ms), w = median(warm_ms), m = median(pss);
    if (p == 0) {
      base_cold = c;
      base_warm = w;
      base_pss = m;
      std::printf("| %s | %.0f ms | %.0f ms | %.1f MB |\n", programs[p].label.c_str(), c, w, m);
    } else {
      std::printf("| %s | %.0f ms (%.2fx) | %.0f ms (%.2fx) | %.1f MB (%.2fx) |\n",
                  programs[p].label.c_str(), c, c / base_cold, w, w / base_warm, m, m / base_pss);
    }
  }
  std::printf("\nevery run, first paint in ms, cold / warm:\n");
  for (std::size_t p = 0; p < programs.size(); ++p) {
    std::printf("%s:", programs[p].label.c_str());
    for (std::size_t r = 0; r < cold[p].size(); ++r)
      std::printf(" %.0f/%.0f", cold[p][r].first_paint_ms, warm[p][r].first_paint_ms);
    std::printf("  (%d processes)\n", cold[p].empty() ? 0 : cold[p].back().processes);
    // Where the processor time until the first frame went (medians, warm runs).
    std::map<std::string, std::vector<double>> cpu;
    for (const auto& s : warm[p])
      for (const auto& [name, seconds] : s.cpu_at_paint) cpu[name].push_back(seconds * 1000);
    std::printf("  processor time until first paint, warm, ms:");
    for (const auto& [name, values] : cpu) std::printf(" %s %.0f", name.c_str(), median(values));
    std::printf("\n");
  }
  std::error_code ignored;
  std::filesystem::remove_all(home, ignored);
  return 0;
}
