#pragma once

namespace scene_detect {

// The process's resident memory now and at its highest so far, in MiB.
struct MemorySample {
  double resident_mib = 0;
  double peak_mib = 0;
};

// Reads the kernel's account of the process (VmRSS, VmHWM); where that is missing, the peak comes
// from getrusage and the current size is unknown (0).
class MemoryUsage {
 public:
  static MemorySample now();
};

}  // namespace scene_detect
