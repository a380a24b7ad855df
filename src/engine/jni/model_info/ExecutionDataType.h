#pragma once

#include <cstdint>

namespace trax {

// The numeric precision the inference library runs a network in; handed to it as a 32-bit value.
enum ExecutionDataType : int32_t {
  FLOAT32 = 0,
  FLOAT16 = 1,
  QASYMM16 = 2,
  QASYMM8 = 3,
};

}  // namespace trax
