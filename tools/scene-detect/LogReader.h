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
//
// It also tells whether a frame reached the library's records. execute returns 0 for a dark frame
// and for a refused one alike, but only a frame that passed the library's checks logs "Execute
// called." (on the calling thread, before execute returns); a refused frame logs a line ending in
// "Execute aborted !" instead and leaves the records of the frame before it in place.
class LogReader {
 public:
  void observe(const std::string& message);

  // Forgets the passes logged so far: what run() returns starts here.
  void start_run();
  // The passes logged since start_run, per network in the order first logged.
  std::vector<NetworkTime> run() const;
  // Since start_run: whether execute got as far as the records, and when it did not, the
  // library's reason (its log line without the closing "Execute aborted !").
  bool run_reached_records() const;
  std::string run_refusal() const;

  std::vector<NetworkTime> opens() const;
  std::vector<std::string> failed_modules() const;

 private:
  mutable std::mutex mutex_;
  std::vector<NetworkTime> run_;
  bool reached_ = false;
  std::string refusal_;
  std::vector<NetworkTime> opens_;
  std::vector<std::string> failed_;
};

}  // namespace scene_detect
