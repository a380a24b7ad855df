#pragma once

#include <string>

namespace kelvra_host {

// The four sizes of an output layer, outermost first.
struct LayerDims {
  int d0 = 1;
  int d1 = 1;
  int d2 = 1;
  int d3 = 1;
};

// One opened model: runs a packed float BGR image and hands out its named output layers.
class Model {
 public:
  virtual ~Model() = default;
  virtual int input_width() const = 0;
  virtual int input_height() const = 0;
  // image: width x height pixels of three interleaved floats in B, G, R order, rows packed. On
  // failure error says why, in words a person reading the runtime's report can act on.
  virtual bool execute(const float* image, int width, int height, std::string& error) = 0;
  // The layer of the last successful execute, owned by the model and valid until the next execute;
  // null when the layer is not delivered.
  virtual float* output(const std::string& name, LayerDims& dims) = 0;

 protected:
  // Why an image cannot be run, or "" when it can: every model takes exactly its own input size.
  std::string input_problem(const float* image, int width, int height) const {
    if (image == nullptr) return "no input image";
    if (width == input_width() && height == input_height()) return "";
    return "input of " + std::to_string(width) + " x " + std::to_string(height) + " pixels, the model takes " +
           std::to_string(input_width()) + " x " + std::to_string(input_height());
  }
};

}  // namespace kelvra_host
