#pragma once

#include <memory>
#include <string>

#include "Model.h"
#include "OpenRequest.h"

namespace kelvra_host {

// One inference session: at most one open model, and the reason of the last failure (an open
// starts afresh; a failed execute keeps its reason until the next failure or open).
class Session {
 public:
  // Opens request.model_file, choosing the runtime by its extension. Scripted models may throw.
  bool open_file(OpenRequest request);
  // Opens dir/module/module.{onnx,prototxt,json}, the first that exists.
  bool open_directory(OpenRequest request);

  bool input_dims(int* width, int* height) const;
  bool execute(const float* image, int width, int height);
  float* output(const std::string& name, LayerDims& dims);

  const std::string& last_error() const { return last_error_; }

 private:
  std::unique_ptr<Model> model_;
  std::string model_path_;  // of the open model, to name it in the reason of a failed execute
  std::string last_error_;
};

}  // namespace kelvra_host
