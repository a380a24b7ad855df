#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "model_info/trax_types.h"

class Config;

// One network of the tagger: where and in which precision the inference library runs it.
class Tagger_Module {
 public:
  Tagger_Module(std::string module_name, trax::ComputeUnit compute_unit, trax::ExecutionDataType execution_data_type);
  // Takes the runtime settings from the module's info file under the configured model path.
  Tagger_Module(std::string module_name, std::shared_ptr<Config> config);

  std::string module_name;
  trax::ComputeUnit compute_unit = trax::CPU;
  trax::ExecutionDataType execution_data_type = trax::FLOAT16;
  std::string model_path;
  int32_t latency = 0;
};
