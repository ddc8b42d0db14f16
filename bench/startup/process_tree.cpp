/*
 * Finds a process and all its descendants by scanning /proc, and reads their memory and processor
 * time. with_descendants builds a pid-to-parent map from every /proc/<pid>/stat once, then walks
 * it. total_pss_kb and processor_times read each listed pid's own files separately. A process that
 * has gone by then counts as 0 kB or is left out of the times.
 */
#include "process_tree.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>

#include <unistd.h>

namespace zentario::bench {

namespace {

// Parent of every process, from /proc/<pid>/stat.
std::map<pid_t, pid_t> parents() {
  std::map<pid_t, pid_t> result;
  std::error_code ignored;
  for (const auto& entry : std::filesystem::directory_iterator("/proc", ignored)) {
    const std::string name = entry.path().filename();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::ifstream stat(entry.path() / "stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    // The name in parentheses may hold spaces or ')', so the last ')' is used. After it come a
    // space, the state letter and the parent pid, e.g. "42 (my prog) S 1 ..." gives parent 1.
    auto close = text.rfind(')');
    if (close == std::string::npos || close + 2 >= text.size()) continue;
    std::istringstream rest(text.substr(close + 2));
    char state = 0;
    pid_t parent = 0;
    rest >> state >> parent;
    result[std::stoi(name)] = parent;
  }
  return result;
}

long pss_kb(pid_t pid) {
  std::ifstream rollup("/proc/" + std::to_string(pid) + "/smaps_rollup");
  std::string line;
  while (std::getline(rollup, line)) {
    // The value after "Pss:" in kB; std::stol skips the spaces and stops at " kB". An unreadable
    // file or a missing line gives 0.
    if (line.rfind("Pss:", 0) == 0) return std::stol(line.substr(4));
  }
  return 0;
}

}  // namespace

// found grows while it is scanned, so each entry's children are appended and scanned in turn. For
// example, root 10 with child 11, whose child is 12, gives [10, 11, 12].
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

long total_pss_kb(const std::vector<pid_t>& processes) {
  long total = 0;
  for (pid_t process : processes) total += pss_kb(process);
  return total;
}

std::vector<ProcessTime> processor_times(const std::vector<pid_t>& processes) {
  std::vector<ProcessTime> result;
  const double ticks = static_cast<double>(sysconf(_SC_CLK_TCK));
  for (pid_t pid : processes) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    const auto open = text.find('(');
    const auto close = text.rfind(')');
    if (open == std::string::npos || close == std::string::npos || close + 2 >= text.size())
      continue;
    // After the name: state, then fields 4..13, then utime and stime.
    std::istringstream rest(text.substr(close + 2));
    std::string field;
    // Skips 11 tokens (state plus fields 4 to 13), leaving utime and stime in clock ticks. 250
    // ticks at 100 per second gives 2.5 s.
    for (int i = 0; i < 11; ++i) rest >> field;
    double user = 0;
    double system = 0;
    rest >> user >> system;
    result.push_back({text.substr(open + 1, close - open - 1), (user + system) / ticks});
  }
  return result;
}

}  // namespace zentario::bench
