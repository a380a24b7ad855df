#pragma once

#include <vector>

#include "DetectorSession.h"
#include "FaceMetadata.h"
#include "FrameSource.h"
#include "LogReader.h"
#include "Options.h"
#include "ResultPrinter.h"

namespace scene_detect {

// How often a frame is executed: once, or as a benchmark (unmeasured warm-up runs, then measured
// runs bounded by a count, a time or both, back to back or paced like a camera).
struct RunPlan {
  bool bench = false;
  int warmup = 0;
  long runs = 1;       // measured runs; paced: frames due, dropped ones included; 0: no count bound
  double seconds = 0;  // paced: frames due within it; otherwise runs started within it; 0: no bound
  double fps = 0;      // 0: back to back

  static RunPlan of(const Options& options);
};

// Hands one frame to the detector as the plan says and fills in what came of it: execute's result,
// its times and the networks' times, the pacing, and whether the library refused the frame.
class FrameRunner {
 public:
  FrameRunner(DetectorSession& session, LogReader& log, const RunPlan& plan)
      : session_(session), log_(log), plan_(plan) {}

  void run(Frame& frame, const FaceMetadata& meta, int orientation, FrameResult& result);

 private:
  // One execute; its wall time in milliseconds.
  double once(Frame& frame, const FaceMetadata& meta, int orientation, FrameResult& result);
  void measure_back_to_back(Frame& frame, const FaceMetadata& meta, int orientation, FrameResult& result);
  void measure_paced(Frame& frame, const FaceMetadata& meta, int orientation, FrameResult& result);
  void measured(double ms);

  DetectorSession& session_;
  LogReader& log_;
  RunPlan plan_;
  std::vector<double> times_;
  std::vector<std::vector<NetworkTime>> networks_;
};

}  // namespace scene_detect
