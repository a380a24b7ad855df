#pragma once

#include <cstdint>

namespace trax {

// Where the inference library runs a network; handed to it as a 32-bit value.
enum ComputeUnit : int32_t {
  CPU = 0,
  GPU = 1,
  DSP = 2,
  NPU = 3,
};

}  // namespace trax
