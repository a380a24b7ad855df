#pragma once

#include <string>
#include <vector>

#include "DetectorSession.h"
#include "LatencyHistogram.h"
#include "LogReader.h"

namespace scene_detect {

struct BenchStats {
  int runs = 0;
  double mean_ms = 0;
  double std_ms = 0;  // standard deviation of the runs (of the whole set, not an estimate)
  double min_ms = 0;
  double median_ms = 0;
  double p90_ms = 0;  // percentiles between closest ranks (p50 is the median)
  double p99_ms = 0;
  double max_ms = 0;
};

// Runs handed over as a camera delivers frames: `due` frames arrived at `fps`, `dropped` of them
// while the previous execute was still running.
struct Pacing {
  double fps = 0;  // 0: not paced
  long due = 0;
  long dropped = 0;
};

// Per network over the measured runs of a frame: the median time per run, and passes per run.
struct NetworkStat {
  std::string name;
  double median_ms = 0;
  double passes = 0;
};

// The model directory a run uses and the network each module of the mode opens, as the tag of its
// info file names it: answers are only as good as the networks that gave them.
struct ModelsInUse {
  struct Module {
    std::string name;
    std::string tag;
    bool has_tag = false;  // false: no info file, or one without a "tag"
  };
  std::string dir;
  std::vector<Module> modules;
};

// Everything reported about one frame.
struct FrameResult {
  std::string file;
  int frame = 0;
  bool multi_frame = false;  // a video or raw dump: the frame number is shown
  int width = 0;
  int height = 0;
  // How the frame was handed over and to what: the layout, the orientation, the mode and the
  // model version the library reports (iudl::Version).
  std::string format;
  int orientation = 0;
  std::string mode;
  int model_version = 0;
  ModelsInUse models;     // written to the JSON when dir is set
  int executed = 0;       // execute's own result
  double execute_ms = 0;  // under a benchmark the median of the measured runs
  // Whether the mode stores scores (ModeScores); without them no score is shown.
  bool scores = true;
  // The library stopped before its records: those it holds are an earlier frame's, so none are
  // shown. refusal is its reason as it logged it.
  bool refused = false;
  std::string refusal;
  std::vector<std::string> warnings;  // what the picture's decoder printed while reading it
  std::vector<Record> records;
  bool has_bench = false;
  std::vector<double> warmup_ms;  // the unmeasured runs before the measured ones
  BenchStats bench;
  std::vector<NetworkStat> networks;
  LatencyHistogram histogram;  // of the measured runs
  Pacing pacing;
  double open_ms = 0;       // initialize to callback
  double peak_rss_mib = 0;  // of the process so far
};

// count, mean, standard deviation, min, median, p90, p99, max of a set of timings (the median of an
// even count is the mean of the middle two); all 0 for none.
BenchStats bench_stats(std::vector<double> times_ms);

// The per-network medians over a frame's measured runs (a network absent from a run counts 0
// for it), in the order the networks first appear.
std::vector<NetworkStat> network_stats(const std::vector<std::vector<NetworkTime>>& runs);

// Milliseconds rounded to microseconds, so that the JSON carries no false precision.
double round_us(double v);

// "models: DIR (module tag TAG, ...)" and a line feed: the text output's first line.
std::string format_models_line(const ModelsInUse& m);

// Human-readable block, ending in a line feed. top = 0 shows every record.
std::string format_text(const FrameResult& r, int top);
// One JSON object on one line, ending in a line feed.
std::string format_json(const FrameResult& r, int top);
std::string format_json_error(const std::string& file, const std::string& message);

}  // namespace scene_detect
