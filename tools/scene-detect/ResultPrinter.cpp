#include "ResultPrinter.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include <nlohmann/json.hpp>

#include "SceneCategoryNames.h"

namespace scene_detect {
namespace {

std::size_t shown(const FrameResult& r, int top) {
  return top <= 0 ? r.records.size() : std::min(r.records.size(), static_cast<std::size_t>(top));
}

std::string ms(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.2f", v);
  return buf;
}

// Milliseconds rounded to microseconds, so that the JSON carries no false precision.
double round_us(double v) { return std::round(v * 1000.0) / 1000.0; }

}  // namespace

BenchStats bench_stats(std::vector<double> t) {
  BenchStats s;
  s.runs = static_cast<int>(t.size());
  if (t.empty()) return s;
  std::sort(t.begin(), t.end());
  s.min_ms = t.front();
  s.max_ms = t.back();
  const std::size_t n = t.size();
  s.median_ms = n % 2 ? t[n / 2] : (t[n / 2 - 1] + t[n / 2]) / 2.0;
  return s;
}

std::string format_text(const FrameResult& r, int top) {
  std::string out = r.file;
  if (r.multi_frame) out += " [frame " + std::to_string(r.frame) + "]";
  out += ": " + std::to_string(r.records.size()) + (r.records.size() == 1 ? " record" : " records");
  out += ", execute " + ms(r.execute_ms) + " ms";
  if (r.executed != 1) out += " (execute returned " + std::to_string(r.executed) + ")";
  out += "\n";
  const std::size_t n = shown(r, top);
  for (std::size_t i = 0; i < n; ++i) {
    const Record& rec = r.records[i];
    char line[256];
    std::snprintf(line, sizeof line, "  %zu. %-18s category %2d %-24s score %3d", i + 1, rec.text.c_str(), rec.category,
                  scene_category_name(rec.category), rec.score);
    out += line;
    if (rec.width != 0 || rec.height != 0) {
      out += "  box " + std::to_string(rec.x) + "," + std::to_string(rec.y) + " " + std::to_string(rec.width) + "x" +
             std::to_string(rec.height);
    }
    out += "\n";
  }
  if (n < r.records.size()) out += "  (" + std::to_string(r.records.size() - n) + " more)\n";
  if (r.has_bench) {
    out += "  execute over " + std::to_string(r.bench.runs) + " runs: min " + ms(r.bench.min_ms) + " ms, median " +
           ms(r.bench.median_ms) + " ms, max " + ms(r.bench.max_ms) + " ms\n";
  }
  return out;
}

std::string format_json(const FrameResult& r, int top) {
  nlohmann::ordered_json j;
  j["file"] = r.file;
  j["frame"] = r.frame;
  j["width"] = r.width;
  j["height"] = r.height;
  j["executed"] = r.executed;
  j["execute_ms"] = round_us(r.execute_ms);
  nlohmann::ordered_json records = nlohmann::ordered_json::array();
  const std::size_t n = shown(r, top);
  for (std::size_t i = 0; i < n; ++i) {
    const Record& rec = r.records[i];
    records.push_back({{"category", rec.category},
                       {"name", scene_category_name(rec.category)},
                       {"text", rec.text},
                       {"score", rec.score},
                       {"box", {{"x", rec.x}, {"y", rec.y}, {"width", rec.width}, {"height", rec.height}}}});
  }
  j["records"] = std::move(records);
  if (r.has_bench) {
    j["bench"] = {{"runs", r.bench.runs},
                  {"min_ms", round_us(r.bench.min_ms)},
                  {"median_ms", round_us(r.bench.median_ms)},
                  {"max_ms", round_us(r.bench.max_ms)}};
  }
  // Invalid UTF-8 in a file name must not end the run.
  return j.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n";
}

std::string format_json_error(const std::string& file, const std::string& message) {
  nlohmann::ordered_json j{{"file", file}, {"error", message}};
  return j.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n";
}

}  // namespace scene_detect
