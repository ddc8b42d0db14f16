// Start-up benchmark: time from process start to the first finished load of a
// small local page, and memory at that moment (the program's process plus the
// web engine's child processes, proportional set size), for each program
// given, each run alternately; printed as medians with the ratio to the first
// program (the yardstick).
//
// Usage (under a display, e.g. xvfb-run -a):
//   startup_bench [--runs N] [--port P] [--tls CERT KEY] PROGRAM...
// Each PROGRAM is started with the page's address as its last argument; a
// program with a fixed address (the application built for the demo host)
// needs --port and --tls to match that address. The page tells the bench that
// it has loaded by a request back to the server that served it.
#include <gio/gio.h>
#include <libsoup/soup.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr char kPage[] =
    "<!doctype html><html><head><title>Start-up</title></head><body><h1>ZENTARIO AI</h1>"
    "<p>A small page for the start-up benchmark.</p>"
    "<script>addEventListener('load', function () { fetch('/loaded', { method: 'POST' }); "
    "});</script>"
    "</body></html>";

struct Server {
  SoupServer* soup = nullptr;
  std::string address;
  std::optional<gint64> loaded_at;
};

void handle(SoupServer*, SoupServerMessage* message, const char* path, GHashTable*, gpointer data) {
  auto* server = static_cast<Server*>(data);
  if (std::string(path) == "/loaded") {
    if (!server->loaded_at) server->loaded_at = g_get_monotonic_time();
    soup_server_message_set_status(message, 204, nullptr);
    return;
  }
  soup_server_message_set_status(message, 200, nullptr);
  soup_server_message_set_response(message, "text/html", SOUP_MEMORY_STATIC, kPage,
                                   sizeof kPage - 1);
}

bool start_server(Server& server, int port, const std::string& cert, const std::string& key) {
  GError* error = nullptr;
  GTlsCertificate* certificate = nullptr;
  if (!cert.empty()) {
    certificate = g_tls_certificate_new_from_files(cert.c_str(), key.c_str(), &error);
    if (certificate == nullptr) {
      std::fprintf(stderr, "certificate: %s\n", error->message);
      return false;
    }
  }
  server.soup = certificate ? soup_server_new("tls-certificate", certificate, nullptr)
                            : soup_server_new(nullptr, nullptr);
  soup_server_add_handler(server.soup, nullptr, handle, &server, nullptr);
  int flags = SOUP_SERVER_LISTEN_IPV4_ONLY | (certificate ? SOUP_SERVER_LISTEN_HTTPS : 0);
  if (!soup_server_listen_local(server.soup, port, static_cast<SoupServerListenOptions>(flags),
                                &error)) {
    std::fprintf(stderr, "listen: %s\n", error->message);
    return false;
  }
  GSList* uris = soup_server_get_uris(server.soup);
  int bound = g_uri_get_port(static_cast<GUri*>(uris->data));
  g_slist_free_full(uris, reinterpret_cast<GDestroyNotify>(g_uri_unref));
  server.address = std::string(certificate ? "https" : "http") +
                   "://app.localhost:" + std::to_string(bound) + "/";
  return true;
}

// Parent of every process, from /proc/<pid>/stat.
std::map<pid_t, pid_t> parents() {
  std::map<pid_t, pid_t> result;
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    const std::string name = entry.path().filename();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::ifstream stat(entry.path() / "stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    auto close = text.rfind(')');
    if (close == std::string::npos) continue;
    std::istringstream rest(text.substr(close + 2));
    char state = 0;
    pid_t parent = 0;
    rest >> state >> parent;
    result[std::stoi(name)] = parent;
  }
  return result;
}

std::vector<pid_t> with_descendants(pid_t root) {
  auto tree = parents();
  std::vector<pid_t> found{root};
  for (std::size_t i = 0; i < found.size(); ++i) {
    for (const auto& [pid, parent] : tree) {
      if (parent == found[i]) found.push_back(pid);
    }
  }
  return found;
}

// Proportional set size in kB, from smaps_rollup.
long pss_kb(pid_t pid) {
  std::ifstream rollup("/proc/" + std::to_string(pid) + "/smaps_rollup");
  std::string line;
  while (std::getline(rollup, line)) {
    if (line.rfind("Pss:", 0) == 0) return std::stol(line.substr(4));
  }
  return 0;
}

struct Sample {
  double milliseconds = 0;
  double megabytes = 0;
  int processes = 0;
};

std::optional<Sample> measure(const std::string& program, Server& server) {
  server.loaded_at.reset();
  std::fflush(nullptr);
  const gint64 started = g_get_monotonic_time();
  pid_t pid = fork();
  if (pid == 0) {
    freopen("/dev/null", "w", stdout);
    freopen("/dev/null", "w", stderr);
    execl(program.c_str(), program.c_str(), server.address.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  const gint64 give_up = started + 60 * G_USEC_PER_SEC;
  while (!server.loaded_at && g_get_monotonic_time() < give_up) {
    if (!g_main_context_iteration(nullptr, FALSE)) g_usleep(500);
  }
  std::optional<Sample> sample;
  std::vector<pid_t> processes = with_descendants(pid);
  if (server.loaded_at) {
    sample = Sample{};
    sample->milliseconds = static_cast<double>(*server.loaded_at - started) / 1000.0;
    long total = 0;
    for (pid_t process : processes) total += pss_kb(process);
    sample->megabytes = static_cast<double>(total) / 1024.0;
    sample->processes = static_cast<int>(processes.size());
  }
  for (pid_t process : processes) kill(process, SIGTERM);
  waitpid(pid, nullptr, 0);
  // The engine's helpers go with their parent; wait until they have.
  for (int i = 0; i < 200; ++i) {
    bool any = false;
    for (pid_t process : processes) any = any || (process != pid && kill(process, 0) == 0);
    if (!any) break;
    g_usleep(20000);
  }
  return sample;
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

}  // namespace

int main(int argc, char** argv) {
  int runs = 7;
  int port = 0;
  std::string cert;
  std::string key;
  std::vector<std::string> programs;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--runs" && i + 1 < argc) {
      runs = std::stoi(argv[++i]);
    } else if (arg == "--port" && i + 1 < argc) {
      port = std::stoi(argv[++i]);
    } else if (arg == "--tls" && i + 2 < argc) {
      cert = argv[++i];
      key = argv[++i];
    } else {
      programs.push_back(arg);
    }
  }
  if (programs.empty()) {
    programs = {ZENTARIO_BENCH_REFERENCE, ZENTARIO_BENCH_HOST};
  }
  // Profiles and caches of the runs stay out of the user's folders.
  const std::string home =
      std::filesystem::temp_directory_path() / ("startup-bench-" + std::to_string(getpid()));
  setenv("XDG_DATA_HOME", (home + "/data").c_str(), 1);
  setenv("XDG_CACHE_HOME", (home + "/cache").c_str(), 1);
  // The yardstick trusts the bench's own certificate (see reference.cpp).
  if (!cert.empty()) setenv("ZENTARIO_BENCH_TRUST_CERT", cert.c_str(), 1);

  Server server;
  if (!start_server(server, port, cert, key)) return 1;
  std::printf("page: %s, %d runs per program (one warm-up run each first)\n",
              server.address.c_str(), runs);

  std::vector<std::vector<Sample>> samples(programs.size());
  for (const auto& program : programs)
    measure(program, server);  // warm-up: disk caches, profile folders
  for (int run = 0; run < runs; ++run) {
    for (std::size_t p = 0; p < programs.size(); ++p) {
      auto sample = measure(programs[p], server);
      if (!sample) {
        std::fprintf(stderr, "%s: the page never reported its load\n", programs[p].c_str());
        return 1;
      }
      samples[p].push_back(*sample);
    }
  }

  std::vector<double> times;
  std::vector<double> memory;
  std::printf("%-40s %18s %14s %10s\n", "program", "start->load ms", "PSS MB", "processes");
  for (std::size_t p = 0; p < programs.size(); ++p) {
    std::vector<double> ms;
    std::vector<double> mb;
    for (const auto& s : samples[p]) {
      ms.push_back(s.milliseconds);
      mb.push_back(s.megabytes);
    }
    times.push_back(median(ms));
    memory.push_back(median(mb));
    std::printf("%-40s %18.1f %14.1f %10d\n", std::filesystem::path(programs[p]).filename().c_str(),
                times.back(), memory.back(), samples[p].back().processes);
  }
  for (std::size_t p = 1; p < programs.size(); ++p) {
    std::printf("%s vs %s: start-up %.3fx, memory %+.1f MB\n",
                std::filesystem::path(programs[p]).filename().c_str(),
                std::filesystem::path(programs[0]).filename().c_str(), times[p] / times[0],
                memory[p] - memory[0]);
  }
  std::error_code ignored;
  std::filesystem::remove_all(home, ignored);
  return 0;
}
