#include "net/Classifier.h"

#include <limits>
#include <utility>

#include "utils/kav_log.h"

Classifier::Classifier(std::string model_path, std::string module_name, std::vector<std::string> layer_names,
                       std::int32_t compute_unit, std::int32_t execution_data_type)
    : NNet(std::move(model_path), std::move(module_name), std::move(layer_names), compute_unit, execution_data_type) {}

Classifier::Classifier(std::string model_path, std::string module_name, std::vector<std::string> layer_names,
                       std::int32_t compute_unit, std::int32_t execution_data_type, std::int32_t latency,
                       InitCallback callback)
    : NNet(std::move(model_path), std::move(module_name), std::move(layer_names), compute_unit, execution_data_type,
           latency, std::move(callback)) {}

Classifier::~Classifier() = default;

std::vector<float> Classifier::get_softmax(const std::string& layer_name, int& d0, int& d1, int& d2, int& d3) {
  const float* p = get_layer_output(layer_name, d0, d1, d2, d3);
  if (p == nullptr) {
    KAV_LOG("layer_output_flattened is empty");
    return {};
  }
  // A size of 0 or below (two negative sizes would still give a positive product), or a product
  // beyond 32 bits, is a broken answer of the library: no scores.
  if (d0 <= 0 || d1 <= 0 || d2 <= 0 || d3 <= 0) return {};
  const long long n = static_cast<long long>(d0) * d1 * d2 * d3;
  if (n > std::numeric_limits<int>::max()) return {};
  return std::vector<float>(p, p + n);
}
