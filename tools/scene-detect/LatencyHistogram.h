#pragma once

#include <string>
#include <vector>

namespace scene_detect {

// How a set of execute times spreads: equal-width bins from the fastest time to the slowest, the
// slowest counted in the last bin.
class LatencyHistogram {
 public:
  // One bin when all times are equal; empty for no times.
  static LatencyHistogram of(const std::vector<double>& times_ms, int bins = 8);

  bool empty() const { return counts_.empty(); }
  double from_ms() const { return from_ms_; }
  double bin_ms() const { return bin_ms_; }
  const std::vector<int>& counts() const { return counts_; }

  // One line: the range, a bar per bin scaled to the fullest and the counts themselves, e.g.
  // "0.400..0.960 ms in 8 bins of 0.070 ms: █▃▂▁▁  ▁ (31 10 5 2 1 0 0 1)".
  std::string text() const;

 private:
  double from_ms_ = 0;
  double bin_ms_ = 0;
  std::vector<int> counts_;
};

}  // namespace scene_detect
