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
  // image: width x height pixels of three interleaved floats in B, G, R order, rows packed.
  virtual bool execute(const float* image, int width, int height) = 0;
  // The layer of the last successful execute, owned by the model and valid until the next execute;
  // null when the layer is not delivered.
  virtual float* output(const std::string& name, LayerDims& dims) = 0;
};

}  // namespace kelvra_host
