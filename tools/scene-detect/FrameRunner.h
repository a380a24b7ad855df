#pragma once

#include "DetectorSession.h"
#include "FaceMetadata.h"
#include "FrameSource.h"
#include "IRunListener.h"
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
// the pacing, and whether the library refused the frame. The time of every warm-up and measured
// run goes to the listener; of a single execute, into the result.
class FrameRunner {
 public:
  FrameRunner(DetectorSession& session, LogReader& log, const RunPlan& plan, IRunListener& listener)
      : session_(session), log_(log), plan_(plan), listener_(listener) {}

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
  IRunListener& listener_;
};

}  // namespace scene_detect
