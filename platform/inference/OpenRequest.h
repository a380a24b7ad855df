#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kelvra_host {

// What the engine asked for when it opened a model; scripted models can record it for tests.
struct OpenRequest {
  std::string entry_point;  // "openDLModel", "openDLModel_direct" or "openDLModel_direct_latency"
  std::string model_file;   // the file finally opened
  std::string model_dir;    // directory opens only
  std::string module_name;  // directory opens only
  std::vector<std::string> layer_names;
  std::int32_t compute_unit = 0;
  std::int32_t execution_data_type = 0;
  bool has_latency = false;
  std::int32_t latency = 0;
};

}  // namespace kelvra_host
