/*
 * Gathers the results of a benchmark's frames and renders them as one closing summary, either as
 * text or as a line of JSON. add is called per frame and keeps the execute times, the number of
 * refused frames and the pacing counts. text and json change nothing and work out the statistics
 * anew from those times, while the facts about opening and memory come in from the caller.
 */
#include "BenchSummary.h"

#include <cmath>
#include <cstdio>

#include <nlohmann/json.hpp>

namespace scene_detect {
namespace {

// Rounds to one decimal, so 12.34 becomes 12.3; used for the JSON numbers, which have no format
// string to do it.
double tenth(double v) { return std::round(v * 10.0) / 10.0; }

}  // namespace

// A refused frame is only counted. Its time stays out of the list, where it would distort the
// median and the rate. Due and dropped frames add up over all paced results, while the rate kept
// is that of the latest one.
void BenchSummary::add(const FrameResult& r) {
  if (r.refused)
    ++refused_;
  else
    execute_ms_.push_back(r.execute_ms);
  if (r.pacing.fps > 0) {
    pacing_.fps = r.pacing.fps;
    pacing_.due += r.pacing.due;
    pacing_.dropped += r.pacing.dropped;
  }
}

// Uses the mean and not the median, so slow frames lower the rate: a mean of 25 ms gives 40.
// Without any executed frame the mean is 0, and so is the result.
double BenchSummary::frames_per_second(const BenchStats& s) const { return s.mean_ms > 0 ? 1000.0 / s.mean_ms : 0; }

std::string BenchSummary::text(const RunFacts& f) const {
  std::string opens;
  for (const NetworkTime& t : f.opens) {
    char buf[160];
    // The separator is empty for the first entry only. snprintf cuts an entry that is too long for
    // the buffer instead of writing past it.
    std::snprintf(buf, sizeof buf, "%s%s %.2f ms", opens.empty() ? "" : ", ", t.name.c_str(), t.ms);
    opens += buf;
  }
  char line[512];
  // The "as logged" part appears only when open times were read from the log; otherwise the
  // bracket closes right after "callback".
  std::snprintf(line, sizeof line,
                "benchmark: models opened in %.2f ms (initialize to callback%s%s), peak resident memory %.1f MiB\n",
                f.open_ms, opens.empty() ? "" : "; as logged: ", opens.c_str(), f.at_end.peak_mib);
  std::string out = line;
  std::snprintf(line, sizeof line,
                "memory: resident %.1f MiB before initialize, %.1f MiB after it (%+.1f MiB), %.1f MiB at the end; "
                "peak %.1f MiB by the end of initialize, %.1f MiB overall\n",
                f.before_init.resident_mib, f.after_init.resident_mib,
                f.after_init.resident_mib - f.before_init.resident_mib, f.at_end.resident_mib, f.after_init.peak_mib,
                f.at_end.peak_mib);
  out += line;
  const BenchStats s = bench_stats(execute_ms_);
  std::snprintf(line, sizeof line, "summary: %d %s, execute median %.2f ms, p90 %.2f ms, %.1f frames per second",
                s.runs, s.runs == 1 ? "frame" : "frames", s.median_ms, s.p90_ms, frames_per_second(s));
  out += line;
  if (refused_ > 0) out += ", " + std::to_string(refused_) + " refused";
  // The rate is still 0 if no result was paced, and the camera part is then left out, here and in
  // the JSON.
  if (pacing_.fps > 0) {
    std::snprintf(line, sizeof line, ", %ld of %ld camera frames dropped at %g fps", pacing_.dropped, pacing_.due,
                  pacing_.fps);
    out += line;
  }
  return out + "\n";
}

std::string BenchSummary::json(const RunFacts& f) const {
  const BenchStats s = bench_stats(execute_ms_);
  // The ordered variant keeps the keys in the order they are written here; the default type would
  // sort them.
  nlohmann::ordered_json opens = nlohmann::ordered_json::array();
  for (const NetworkTime& t : f.opens) opens.push_back({{"name", t.name}, {"open_ms", round_us(t.ms)}});
  nlohmann::ordered_json j = {{"frames", s.runs},
                              {"refused", refused_},
                              {"median_ms", round_us(s.median_ms)},
                              {"p90_ms", round_us(s.p90_ms)},
                              {"frames_per_second", tenth(frames_per_second(s))},
                              {"open_ms", round_us(f.open_ms)},
                              {"opens", std::move(opens)},
                              {"memory_mib",
                               {{"before_init", tenth(f.before_init.resident_mib)},
                                {"after_init", tenth(f.after_init.resident_mib)},
                                {"at_end", tenth(f.at_end.resident_mib)},
                                {"peak_after_init", tenth(f.after_init.peak_mib)},
                                {"peak", tenth(f.at_end.peak_mib)}}}};
  if (pacing_.fps > 0) j["pacing"] = {{"fps", pacing_.fps}, {"due", pacing_.due}, {"dropped", pacing_.dropped}};
  // dump without an indent puts the whole object on one line, so the output can be read line by
  // line.
  return nlohmann::ordered_json{{"summary", std::move(j)}}.dump() + "\n";
}

}  // namespace scene_detect
