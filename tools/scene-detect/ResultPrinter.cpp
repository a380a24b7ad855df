/*
 * Turns the finished result of one frame into a text block or one line of JSON, and reduces lists
 * of run times to the statistics both forms print. Nothing here writes to a stream or keeps state:
 * strings and figures are built from the arguments and returned. bench_stats and network_stats
 * come first, when RunTimings fills a result; format_text and format_json then read that result as
 * it stands. Both apply the same limits to records: top shortens the list and a refused frame
 * shows none.
 */
#include "ResultPrinter.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include <nlohmann/json.hpp>

#include "SceneCategoryNames.h"
#include "iudl/SceneTypes.h"

namespace scene_detect {
namespace {

// The test for top <= 0 comes before the cast, since a negative number would become a huge size.
// With 5 records, top 3 gives 3, top 9 gives 5 and top 0 gives all 5.
std::size_t shown(const FrameResult& r, int top) {
  return top <= 0 ? r.records.size() : std::min(r.records.size(), static_cast<std::size_t>(top));
}

std::string ms(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.2f", v);
  return buf;
}

// The name of an iudl::Version value; the number itself for one the enumeration lacks.
std::string version_name(int version) {
  switch (version) {
    case iudl::V2:
      return "V2";
    case iudl::V3:
      return "V3";
    case iudl::V4:
      return "V4";
    case iudl::V5:
      return "V5";
    case iudl::V5_VIDEO:
      return "V5_VIDEO";
    case iudl::V6:
      return "V6";
    case iudl::V7:
      return "V7";
    case iudl::V6_ALT:
      return "V6_ALT";
    case iudl::V8:
      return "V8";
  }
  // format_json writes this under "model_version", so the field is a string even when it holds a
  // bare number.
  return std::to_string(version);
}

// Linear between the closest ranks of sorted times, so that p50 is the median as defined above.
double percentile(const std::vector<double>& sorted, double p) {
  // Needs a sorted list with at least one time, because size() - 1 would wrap around for none;
  // bench_stats returns before that. Ten times and p = 0.90 give at = 8.1, a tenth of the way from
  // sorted[8] to sorted[9].
  const double at = p * static_cast<double>(sorted.size() - 1);
  const std::size_t below = static_cast<std::size_t>(at);
  // The last element has no upper neighbour to read. A single time ends here for both percentiles.
  if (below + 1 >= sorted.size()) return sorted.back();
  return sorted[below] + (sorted[below + 1] - sorted[below]) * (at - static_cast<double>(below));
}

// The line that opens a frame's block: name, record count or refusal, time, execute's result.
std::string headline(const FrameResult& r) {
  std::string out = r.file;
  if (r.multi_frame) out += " [frame " + std::to_string(r.frame) + "]";
  if (r.refused) {
    // The size and layout are what the caller can check; the reason is the library's own words.
    out += ": refused (" + std::to_string(r.width) + "x" + std::to_string(r.height) + " " + r.format +
           (r.refusal.empty() ? std::string() : "; the library: " + r.refusal) + ")";
  } else {
    // Counts the whole list even when top shows less of it; format_text then adds how many were
    // left out.
    out += ": " + std::to_string(r.records.size()) + (r.records.size() == 1 ? " record" : " records");
  }
  out += ", execute " + ms(r.execute_ms) + " ms";
  // Under a benchmark RunTimings::report has replaced execute_ms with the median of the measured
  // runs.
  if (r.has_bench) out += " (median)";
  // 1 is the ordinary result and goes unmentioned; a refused frame has already been explained
  // above.
  if (r.executed != 1 && !r.refused) out += " (execute returned " + std::to_string(r.executed) + ")";
  return out + "\n";
}

std::string record_line(const FrameResult& r, std::size_t i) {
  const Record& rec = r.records[i];
  char line[256];
  // Bounded by the buffer: a very long text is cut at 255 characters and takes the category
  // columns with it. The widths keep the columns of successive records aligned.
  std::snprintf(line, sizeof line, "  %zu. %-18s category %2d %-24s", i + 1, rec.text.c_str(), rec.category,
                scene_category_name(rec.category));
  std::string out = line;
  if (r.scores) {
    std::snprintf(line, sizeof line, " score %3d", rec.score);
    out += line;
  }
  // A box of 0x0 stands for no box and is left out here, while format_json writes it with its
  // zeros.
  if (rec.width != 0 || rec.height != 0) {
    out += "  box " + std::to_string(rec.x) + "," + std::to_string(rec.y) + " " + std::to_string(rec.width) + "x" +
           std::to_string(rec.height);
  }
  // Without a score or a box the name's padding would trail the line.
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out + "\n";
}

// The lines of a benchmark that come after the statistics: the spread and the pacing.
std::string bench_details(const FrameResult& r) {
  std::string out;
  if (!r.histogram.empty()) out += "  histogram " + r.histogram.text() + "\n";
  // Executed frames are derived, not stored: 100 due and 7 dropped print as 93 executed.
  if (r.pacing.fps > 0) {
    char line[160];
    std::snprintf(line, sizeof line, "  paced at %g fps: %ld frames due, %ld executed, %ld dropped\n", r.pacing.fps,
                  r.pacing.due, r.pacing.due - r.pacing.dropped, r.pacing.dropped);
    out += line;
  }
  return out;
}

}  // namespace

// Scales to whole microseconds and back: 1.23456 becomes 1234.56, then 1235, then 1.235.
double round_us(double v) { return std::round(v * 1000.0) / 1000.0; }

// Takes its own copy because it sorts; the caller's times stay in the order they were measured.
BenchStats bench_stats(std::vector<double> t) {
  BenchStats s;
  s.runs = static_cast<int>(t.size());
  // All figures stay 0 for no times. This also guards front(), percentile and the divisions by n
  // below.
  if (t.empty()) return s;
  std::sort(t.begin(), t.end());
  s.min_ms = t.front();
  s.max_ms = t.back();
  const std::size_t n = t.size();
  // The times 1, 2, 3, 10 give (2 + 3) / 2 = 2.5; an odd count has a middle element of its own.
  s.median_ms = n % 2 ? t[n / 2] : (t[n / 2 - 1] + t[n / 2]) / 2.0;
  s.p90_ms = percentile(t, 0.90);
  s.p99_ms = percentile(t, 0.99);
  double sum = 0;
  for (double v : t) sum += v;
  s.mean_ms = sum / static_cast<double>(n);
  // A second pass, since the deviations need the finished mean. Dividing by n rather than n - 1
  // gives 0 for a single run instead of 0 / 0.
  double squares = 0;
  for (double v : t) squares += (v - s.mean_ms) * (v - s.mean_ms);
  s.std_ms = std::sqrt(squares / static_cast<double>(n));
  return s;
}

std::vector<NetworkStat> network_stats(const std::vector<std::vector<NetworkTime>>& runs) {
  // A list searched linearly rather than a set or map, so that the order of first appearance
  // survives into the output.
  std::vector<std::string> names;
  for (const auto& run : runs) {
    for (const NetworkTime& t : run) {
      if (std::find(names.begin(), names.end(), t.name) == names.end()) names.push_back(t.name);
    }
  }
  std::vector<NetworkStat> out;
  for (const std::string& name : names) {
    std::vector<double> ms;
    int passes = 0;
    for (const auto& run : runs) {
      auto it = std::find_if(run.begin(), run.end(), [&name](const NetworkTime& t) { return t.name == name; });
      // An absent network adds a 0 so that the median covers all runs. One that took 6 ms in a
      // single run out of three has the times 6, 0, 0: median 0, passes 0.33 per run.
      ms.push_back(it == run.end() ? 0.0 : it->ms);
      passes += it == run.end() ? 0 : it->passes;
    }
    // runs.size() cannot be 0 here, because the name was found in one of the runs.
    out.push_back({name, bench_stats(ms).median_ms, static_cast<double>(passes) / static_cast<double>(runs.size())});
  }
  return out;
}

std::string format_models_line(const ModelsInUse& m) {
  std::string out = "models: " + m.dir + " (";
  for (std::size_t i = 0; i < m.modules.size(); ++i) {
    const ModelsInUse::Module& module = m.modules[i];
    out += (i == 0 ? "" : ", ") + module.name + (module.has_tag ? " tag " + module.tag : " without a tag");
  }
  return out + ")\n";
}

std::string format_text(const FrameResult& r, int top) {
  std::string out = headline(r);
  for (const std::string& w : r.warnings) out += "  decoder warning: " + w + "\n";
  // A count of 0 rather than an early return: a refused frame still prints its warnings and
  // benchmark figures.
  const std::size_t n = r.refused ? 0 : shown(r, top);
  for (std::size_t i = 0; i < n; ++i) out += record_line(r, i);
  // With 12 records and top 5 this reads "(7 more)".
  if (!r.refused && n < r.records.size()) out += "  (" + std::to_string(r.records.size() - n) + " more)\n";
  if (r.has_bench) {
    // For a single warm-up run first, mean and last would be the same number, so it is given once.
    if (r.warmup_ms.size() == 1) {
      out += "  warm-up: 1 run, " + ms(r.warmup_ms[0]) + " ms\n";
    } else if (!r.warmup_ms.empty()) {
      out += "  warm-up: " + std::to_string(r.warmup_ms.size()) + " runs, first " + ms(r.warmup_ms.front()) +
             " ms, mean " + ms(bench_stats(r.warmup_ms).mean_ms) + " ms, last " + ms(r.warmup_ms.back()) + " ms\n";
    }
    const BenchStats& b = r.bench;
    out += "  execute over " + std::to_string(b.runs) + (b.runs == 1 ? " run" : " runs") + ": mean " + ms(b.mean_ms) +
           " ms, std dev " + ms(b.std_ms) + " ms, min " + ms(b.min_ms) + " ms, median " + ms(b.median_ms) +
           " ms, p90 " + ms(b.p90_ms) + " ms, p99 " + ms(b.p99_ms) + " ms, max " + ms(b.max_ms) + " ms\n";
    out += bench_details(r);
    if (!r.networks.empty()) {
      out += "  networks, median per run:";
      for (std::size_t i = 0; i < r.networks.size(); ++i) {
        const NetworkStat& n = r.networks[i];
        char passes[32];
        // Rounding to two decimals first lets %g drop needless zeros: 2 passes print as "2", a
        // third of a pass as "0.33".
        std::snprintf(passes, sizeof passes, "%g", std::round(n.passes * 100.0) / 100.0);
        out += std::string(i == 0 ? " " : ", ") + n.name + " " + ms(n.median_ms) + " ms (" + passes +
               (n.passes == 1 ? " pass)" : " passes)");
      }
      out += "\n";
    }
  }
  return out;
}

std::string format_json(const FrameResult& r, int top) {
  // The ordered variant keeps the fields in the order they are assigned below; the plain json type
  // would sort them by key.
  nlohmann::ordered_json j;
  j["file"] = r.file;
  j["frame"] = r.frame;
  j["width"] = r.width;
  j["height"] = r.height;
  j["format"] = r.format;
  j["orientation"] = r.orientation;
  j["mode"] = r.mode;
  j["model_version"] = version_name(r.model_version);
  if (!r.models.dir.empty()) {
    // Made an object explicitly, so that no modules give {} and not null. A module without a tag
    // keeps its key with the value null.
    nlohmann::ordered_json tags = nlohmann::ordered_json::object();
    for (const ModelsInUse::Module& m : r.models.modules)
      tags[m.name] = m.has_tag ? nlohmann::ordered_json(m.tag) : nullptr;
    j["models"] = {{"dir", r.models.dir}, {"tags", std::move(tags)}};
  }
  j["executed"] = r.executed;
  j["execute_ms"] = round_us(r.execute_ms);
  j["refused"] = r.refused;
  if (r.refused) j["refusal"] = r.refusal;
  j["warnings"] = r.warnings;
  // An explicit array for the same reason: a frame without records gives [].
  nlohmann::ordered_json records = nlohmann::ordered_json::array();
  const std::size_t n = r.refused ? 0 : shown(r, top);
  for (std::size_t i = 0; i < n; ++i) {
    const Record& rec = r.records[i];
    // The keys are the same for each record: a mode without scores gives a null score, not a
    // missing field.
    records.push_back({{"category", rec.category},
                       {"name", scene_category_name(rec.category)},
                       {"text", rec.text},
                       {"score", r.scores ? nlohmann::ordered_json(rec.score) : nlohmann::ordered_json()},
                       {"box", {{"x", rec.x}, {"y", rec.y}, {"width", rec.width}, {"height", rec.height}}}});
  }
  j["records"] = std::move(records);
  if (r.has_bench) {
    nlohmann::ordered_json warmup = nlohmann::ordered_json::array();
    for (double v : r.warmup_ms) warmup.push_back(round_us(v));
    nlohmann::ordered_json networks = nlohmann::ordered_json::array();
    for (const NetworkStat& n : r.networks) {
      networks.push_back({{"name", n.name}, {"median_ms", round_us(n.median_ms)}, {"passes", n.passes}});
    }
    const BenchStats& b = r.bench;
    j["bench"] = {{"open_ms", round_us(r.open_ms)},
                  {"warmup_ms", std::move(warmup)},
                  {"runs", b.runs},
                  {"mean_ms", round_us(b.mean_ms)},
                  {"std_ms", round_us(b.std_ms)},
                  {"min_ms", round_us(b.min_ms)},
                  {"median_ms", round_us(b.median_ms)},
                  {"p90_ms", round_us(b.p90_ms)},
                  {"p99_ms", round_us(b.p99_ms)},
                  {"max_ms", round_us(b.max_ms)},
                  {"histogram",
                   {{"from_ms", round_us(r.histogram.from_ms())},
                    {"bin_ms", round_us(r.histogram.bin_ms())},
                    {"counts", r.histogram.counts()}}},
                  {"networks", std::move(networks)},
                  {"peak_rss_mib", std::round(r.peak_rss_mib * 10.0) / 10.0}};
    // Has to follow the assignment of "bench", which would replace the object and lose the pacing.
    if (r.pacing.fps > 0)
      j["bench"]["pacing"] = {{"fps", r.pacing.fps}, {"due", r.pacing.due}, {"dropped", r.pacing.dropped}};
  }
  // Invalid UTF-8 in a file name must not end the run.
  return j.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n";
}

std::string format_json_error(const std::string& file, const std::string& message) {
  // Shares "file" with a frame's line; the "error" key tells the two apart.
  nlohmann::ordered_json j{{"file", file}, {"error", message}};
  return j.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n";
}

}  // namespace scene_detect
