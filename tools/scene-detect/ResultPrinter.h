#pragma once

#include <string>
#include <vector>

#include "DetectorSession.h"

namespace scene_detect {

struct BenchStats {
  int runs = 0;
  double min_ms = 0;
  double median_ms = 0;
  double max_ms = 0;
};

// Everything reported about one frame.
struct FrameResult {
  std::string file;
  int frame = 0;
  bool multi_frame = false;  // a video or raw dump: the frame number is shown
  int width = 0;
  int height = 0;
  int executed = 0;  // execute's own result
  double execute_ms = 0;
  std::vector<Record> records;
  bool has_bench = false;
  BenchStats bench;
};

// min / median / max of a set of timings (the median of an even count is the mean of the middle
// two); all 0 for none.
BenchStats bench_stats(std::vector<double> times_ms);

// Human-readable block, ending in a line feed. top = 0 shows every record.
std::string format_text(const FrameResult& r, int top);
// One JSON object on one line, ending in a line feed.
std::string format_json(const FrameResult& r, int top);
std::string format_json_error(const std::string& file, const std::string& message);

}  // namespace scene_detect
