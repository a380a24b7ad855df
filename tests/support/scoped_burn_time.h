#pragma once

#include "net/NNet.h"

namespace sd_test {

// Shortens the watchdog budget of the networks a test opens, and gives the next test the budget
// it found.
class ScopedBurnTime {
 public:
  explicit ScopedBurnTime(int ms) : saved_(nnet_seam::default_burn_time_ms()) {
    nnet_seam::set_default_burn_time_ms(ms);
  }
  ~ScopedBurnTime() { nnet_seam::set_default_burn_time_ms(saved_); }
  ScopedBurnTime(const ScopedBurnTime&) = delete;
  ScopedBurnTime& operator=(const ScopedBurnTime&) = delete;

 private:
  int saved_;
};

}  // namespace sd_test
