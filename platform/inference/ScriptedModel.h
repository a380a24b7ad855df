#pragma once

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "Model.h"
#include "OpenRequest.h"

namespace kelvra_host {

// A model described by a JSON file instead of weights: its input size, the values of its output
// layers (optionally a different set per execute) and the faults to inject. README.md gives the
// format.
class ScriptedModel : public Model {
 public:
  // Null with the reason in error when the script is unreadable, inconsistent or scripted to fail.
  // Throws std::runtime_error when the script asks the open to throw.
  static std::unique_ptr<ScriptedModel> open(const std::string& path, const OpenRequest& request, std::string& error);

  int input_width() const override { return width_; }
  int input_height() const override { return height_; }
  bool execute(const float* image, int width, int height, std::string& error) override;
  float* output(const std::string& name, LayerDims& dims) override;

 private:
  struct Layer {
    std::string name;
    LayerDims dims;
    std::vector<std::vector<float>> sequence;  // values per execute; the last one repeats
    std::vector<float> current;                // what the last execute delivered
  };

  ScriptedModel() = default;
  void save_input(const float* image, int width, int height) const;

  int width_ = 0;
  int height_ = 0;
  std::vector<Layer> layers_;
  std::set<std::string> missing_;
  bool execute_always_fails_ = false;
  std::set<long> failing_executes_;
  std::string save_input_path_;
  long executes_ = 0;
  bool outputs_valid_ = false;
};

}  // namespace kelvra_host
