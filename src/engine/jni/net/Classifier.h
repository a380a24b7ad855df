#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "net/NNet.h"

// A network whose output is one score vector per frame (the scene classifier and the verifier).
class Classifier : public NNet {
 public:
  Classifier(std::string model_path, std::string module_name, std::vector<std::string> layer_names,
             std::int32_t compute_unit, std::int32_t execution_data_type);
  Classifier(std::string model_path, std::string module_name, std::vector<std::string> layer_names,
             std::int32_t compute_unit, std::int32_t execution_data_type, std::int32_t latency, InitCallback callback);

  // The named layer of the last forward_pass as delivered, flattened; empty when there is none.
  // The name is historical: the model's layer already holds probabilities.
  virtual std::vector<float> get_softmax(const std::string& layer_name, int& d0, int& d1, int& d2, int& d3);
  virtual ~Classifier();
};
