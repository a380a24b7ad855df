/*
 * Sorts execute times into equal-width bins and prints them as one line of bars and counts.
 */
#include "LatencyHistogram.h"

#include <algorithm>
#include <cstdio>

namespace scene_detect {

LatencyHistogram LatencyHistogram::of(const std::vector<double>& times_ms, int bins) {
  LatencyHistogram h;
  if (times_ms.empty() || bins < 1) return h;
  const auto [lo, hi] = std::minmax_element(times_ms.begin(), times_ms.end());
  h.from_ms_ = *lo;
  const double span = *hi - *lo;
  // Equal times have no span to divide, so they share one bin of width 0.
  if (span <= 0) bins = 1;
  h.bin_ms_ = span > 0 ? span / bins : 0;
  h.counts_.assign(static_cast<std::size_t>(bins), 0);
  for (double t : times_ms) {
    const int at = span > 0 ? static_cast<int>((t - h.from_ms_) / h.bin_ms_) : 0;
    // The slowest time lands one past the end and is clamped back: for 1 to 5 ms in 4 bins, 5
    // gives 4 and counts in bin 3.
    ++h.counts_[static_cast<std::size_t>(std::clamp(at, 0, bins - 1))];
  }
  return h;
}

std::string LatencyHistogram::text() const {
  if (empty()) return "";
  // Eighths of a character cell; an empty bin is a blank, any other shows at least the lowest.
  static const char* const kBars[] = {"\u2581", "\u2582", "\u2583", "\u2584", "\u2585", "\u2586", "\u2587", "\u2588"};
  const int fullest = *std::max_element(counts_.begin(), counts_.end());
  char head[96];
  const std::size_t n = counts_.size();
  std::snprintf(head, sizeof head, "%.3f..%.3f ms in %zu %s of %.3f ms: ", from_ms_,
                from_ms_ + bin_ms_ * static_cast<double>(n), n, n == 1 ? "bin" : "bins", bin_ms_);
  std::string bars;
  std::string numbers;
  for (int c : counts_) {
    // The fullest bin gets the top bar: with fullest 31, a count of 31 gives 247 / 31 = 7, 10
    // gives 2 and 1 gives 0.
    bars += c == 0 ? " " : kBars[std::clamp((c * 8 - 1) / fullest, 0, 7)];
    numbers += (numbers.empty() ? "" : " ") + std::to_string(c);
  }
  return head + bars + " (" + numbers + ")";
}

}  // namespace scene_detect
