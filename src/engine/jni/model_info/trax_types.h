#pragma once

#include <cstdint>

// How the inference library is to run a network, handed to it as 32-bit values.
namespace trax {

// Where the network runs.
enum ComputeUnit : int32_t {
  CPU = 0,
  GPU = 1,
  DSP = 2,
  NPU = 3,
};

// The numeric precision it runs in.
enum ExecutionDataType : int32_t {
  FLOAT32 = 0,
  FLOAT16 = 1,
  QASYMM16 = 2,
  QASYMM8 = 3,
};

}  // namespace trax
