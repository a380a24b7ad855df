/*
 * Executes one frame as often as the plan says and gathers times and log readings into its result.
 * run empties the lists of the previous frame, does the warm-ups, then makes either a single
 * execute or one of the two measuring loops. Both loops pass each time from once to measured, so
 * times_ and networks_ grow in step, and the statistics are taken from them at the end.
 */
#include "FrameRunner.h"

#include <algorithm>
#include <chrono>
#include <limits>
#include <thread>

#include "CameraPacer.h"

namespace scene_detect {
namespace {

using Clock = std::chrono::steady_clock;

double seconds_since(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

}  // namespace

// Without a benchmark the defaults stay, so a warm-up count given alone has no effect.
RunPlan RunPlan::of(const Options& o) {
  RunPlan plan;
  plan.bench = o.bench > 0 || o.bench_seconds > 0;
  if (!plan.bench) return plan;
  plan.warmup = o.warmup;
  plan.runs = o.bench;
  plan.seconds = o.bench_seconds;
  plan.fps = o.fps;
  return plan;
}

double FrameRunner::once(Frame& frame, const FaceMetadata& meta, int orientation, FrameResult& result) {
  // The detector forgets face metadata after every frame, so each run gets it again.
  meta.send(session_.detector());
  // Has to come before execute: the lines logged during execute fill in what this clears, and an
  // earlier run's would otherwise count for this one.
  log_.start_run();
  double ms = 0;
  result.executed = session_.execute(frame.buffer.data(), frame.width, frame.height, orientation, frame.format, ms);
  // Every run hands over the same buffer, so the last run's verdict is the frame's.
  result.refused = !log_.run_reached_records();
  result.refusal = result.refused ? log_.run_refusal() : std::string();
  return ms;
}

// Call it right after once, since the next start_run clears the networks' times read here.
void FrameRunner::measured(double ms) {
  times_.push_back(ms);
  networks_.push_back(log_.run());
}

void FrameRunner::measure_back_to_back(Frame& frame, const FaceMetadata& meta, int orientation, FrameResult& result) {
  const Clock::time_point start = Clock::now();
  for (long k = 0; plan_.runs == 0 || k < plan_.runs; ++k) {
    // Checked before a run starts and never before the first. With 2 s and runs of 0.9 s, runs
    // start at 0, 0.9 and 1.8 s, so three are measured.
    if (plan_.seconds > 0 && k > 0 && seconds_since(start) >= plan_.seconds) break;
    measured(once(frame, meta, orientation, result));
  }
}

void FrameRunner::measure_paced(Frame& frame, const FaceMetadata& meta, int orientation, FrameResult& result) {
  const CameraPacer pacer(plan_.fps);
  long limit = plan_.runs > 0 ? plan_.runs : std::numeric_limits<long>::max();
  if (plan_.seconds > 0) limit = std::min(limit, pacer.frames_within(plan_.seconds));
  const Clock::time_point start = Clock::now();
  long frame_index = 0;
  while (frame_index < limit) {
    // Due times count from the common start, so one late frame does not shift all later ones.
    std::this_thread::sleep_until(
        start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(pacer.due_s(frame_index))));
    measured(once(frame, meta, orientation, result));
    const long next = pacer.next_frame(frame_index, seconds_since(start));
    // Frames passed over count as dropped, but only below the limit. With limit 10, going from
    // frame 4 to 7 drops 2; going from 8 to 12 drops only frame 9.
    result.pacing.dropped += std::min(next, limit) - frame_index - 1;
    frame_index = next;
  }
  result.pacing.fps = plan_.fps;
  result.pacing.due = limit;
}

void FrameRunner::run(Frame& frame, const FaceMetadata& meta, int orientation, FrameResult& result) {
  times_.clear();
  networks_.clear();
  for (int k = 0; k < plan_.warmup; ++k) result.warmup_ms.push_back(once(frame, meta, orientation, result));
  if (!plan_.bench) {
    result.execute_ms = once(frame, meta, orientation, result);
    return;
  }
  if (plan_.fps > 0)
    measure_paced(frame, meta, orientation, result);
  else
    measure_back_to_back(frame, meta, orientation, result);
  result.has_bench = true;
  result.bench = bench_stats(times_);
  result.execute_ms = result.bench.median_ms;
  result.networks = network_stats(networks_);
  result.histogram = LatencyHistogram::of(times_);
}

}  // namespace scene_detect
