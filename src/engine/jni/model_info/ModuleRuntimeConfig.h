#pragma once

#include <string>

#include "model_info/Tagger_Module.h"

// Where and how one network module runs, as the configuration's model modules say.
struct ModuleRuntimeConfig {
  trax::ComputeUnit compute_unit = trax::CPU;
  trax::ExecutionDataType execution_data_type = trax::FLOAT16;
  int latency = 0;
  std::string model_path;  // empty when the module has no path of its own
};
