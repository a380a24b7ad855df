#pragma once

#include <vector>

#include "IRunListener.h"
#include "ResultPrinter.h"

namespace scene_detect {

// Keeps the times of one frame's runs and turns them into the benchmark figures of its result.
class RunTimings : public IRunListener {
 public:
  void frame_started() override;
  void warmed_up(double ms) override;
  void measured(double ms, std::vector<NetworkTime> networks) override;

  // The warm-up times; with measured runs also their statistics, the networks' medians and the
  // histogram, and the median as the frame's execute time.
  void report(FrameResult& result) const;

 private:
  std::vector<double> warmup_ms_;
  std::vector<double> times_;
  std::vector<std::vector<NetworkTime>> networks_;
};

}  // namespace scene_detect
