// A program's processes (it and every descendant, from /proc) and their
// memory: proportional set size from smaps_rollup, so pages shared between
// the processes count once in the sum.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace zentario::bench {

std::vector<pid_t> with_descendants(pid_t root);

// Summed PSS in kB of the processes still alive.
long total_pss_kb(const std::vector<pid_t>& processes);

// Processor time (user and system) each process has used so far, in seconds,
// with the process's name.
struct ProcessTime {
  std::string name;
  double seconds = 0;
};
std::vector<ProcessTime> processor_times(const std::vector<pid_t>& processes);

}  // namespace zentario::bench
