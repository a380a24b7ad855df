#pragma once

#include <vector>

#include "LogReader.h"

namespace scene_detect {

// Told of every execute a benchmark makes of a frame, so that whoever keeps the timings need not
// know how the runs were scheduled.
class IRunListener {
 public:
  virtual ~IRunListener() = default;
  // A new frame: what was told of the previous one no longer counts.
  virtual void frame_started() = 0;
  virtual void warmed_up(double ms) = 0;
  // One measured run: its wall time and the networks' own times as the library logged them.
  virtual void measured(double ms, std::vector<NetworkTime> networks) = 0;
};

}  // namespace scene_detect
