#pragma once

#include <mutex>
#include <string>
#include <vector>

namespace scene_detect {

// Time a network took, as the library logged it.
struct NetworkTime {
  std::string name;  // the module ("ovx_classifier", ...) or "decode + nms"
  double ms = 0;
  int passes = 0;
};

// Reads what the tool reports from the library's own log lines: the time of every forward pass
// ("engine-compute: Execute time taken: <ms> ms for module <module>") and of the detector's
// decoding ("Time taken for decode + nms ..."), the open time of every module, and the modules
// whose network did not open ("NNet Contructor failed for module <module>"). Lines arrive on the
// library's threads as well as the caller's.
class LogReader {
 public:
  void observe(const std::string& message);

  // Forgets the passes logged so far: what run() returns starts here.
  void start_run();
  // The passes logged since start_run, per network in the order first logged.
  std::vector<NetworkTime> run() const;

  std::vector<NetworkTime> opens() const;
  std::vector<std::string> failed_modules() const;

 private:
  mutable std::mutex mutex_;
  std::vector<NetworkTime> run_;
  std::vector<NetworkTime> opens_;
  std::vector<std::string> failed_;
};

}  // namespace scene_detect
