#pragma once

#include <string>
#include <vector>

#include "LogReader.h"
#include "MemoryUsage.h"
#include "ResultPrinter.h"

namespace scene_detect {

// What a benchmark knows about the run as a whole besides its frames.
struct RunFacts {
  double open_ms = 0;              // initialize to callback
  std::vector<NetworkTime> opens;  // each module's open time as logged
  // The process before initialize, once the callback has arrived, and at the end: the library's
  // share of memory is what initialize added, the frames' is what came after.
  MemorySample before_init;
  MemorySample after_init;
  MemorySample at_end;
};

// The closing lines of a benchmark: over every frame of the run (a folder, a video), how many
// there were, the median and p90 of their execute times (each frame's median of its runs) and the
// frames per second execute alone would manage, with the models' open time and the memory.
class BenchSummary {
 public:
  void add(const FrameResult& r);

  // "benchmark: ...", "memory: ..." and "summary: ..." lines.
  std::string text(const RunFacts& facts) const;
  // One JSON object on a line of its own: {"summary": {...}}.
  std::string json(const RunFacts& facts) const;

 private:
  double frames_per_second(const BenchStats& s) const;

  std::vector<double> execute_ms_;  // frames not refused
  long refused_ = 0;
  Pacing pacing_;
};

}  // namespace scene_detect
