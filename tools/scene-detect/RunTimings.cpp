/*
 * Collects run times between frame_started and report, which must come before the next
 * frame_started clears them.
 */
#include "RunTimings.h"

#include <utility>

namespace scene_detect {

void RunTimings::frame_started() {
  warmup_ms_.clear();
  times_.clear();
  networks_.clear();
}

void RunTimings::warmed_up(double ms) { warmup_ms_.push_back(ms); }

void RunTimings::measured(double ms, std::vector<NetworkTime> networks) {
  times_.push_back(ms);
  networks_.push_back(std::move(networks));
}

void RunTimings::report(FrameResult& result) const {
  result.warmup_ms = warmup_ms_;
  // The caller sets has_bench beforehand; without it execute_ms keeps the value the result already
  // holds.
  if (!result.has_bench) return;
  result.bench = bench_stats(times_);
  result.execute_ms = result.bench.median_ms;
  result.networks = network_stats(networks_);
  result.histogram = LatencyHistogram::of(times_);
}

}  // namespace scene_detect
