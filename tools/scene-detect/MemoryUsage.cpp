/*
 * Samples the process's memory from the kernel's status file, whose values are in KiB.
 */
#include "MemoryUsage.h"

#include <sys/resource.h>

#include <cstdlib>
#include <fstream>
#include <string>

namespace scene_detect {

MemorySample MemoryUsage::now() {
  MemorySample s;
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    // "VmRSS:     12345 kB"
    const double kib = line.size() > 6 ? std::strtod(line.c_str() + 6, nullptr) : 0;
    if (line.rfind("VmRSS:", 0) == 0) s.resident_mib = kib / 1024.0;
    if (line.rfind("VmHWM:", 0) == 0) s.peak_mib = kib / 1024.0;
  }
  // Without VmHWM the peak comes from getrusage, which on Linux also counts in KiB.
  if (s.peak_mib <= 0) {
    struct rusage usage {};
    if (getrusage(RUSAGE_SELF, &usage) == 0) s.peak_mib = static_cast<double>(usage.ru_maxrss) / 1024.0;
  }
  return s;
}

}  // namespace scene_detect
