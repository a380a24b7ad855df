#pragma once

#include <memory>
#include <opencv2/dnn.hpp>
#include <string>
#include <vector>

#include "Model.h"

namespace kelvra_host {

// A model run by OpenCV's DNN module: an ONNX file, or a Caffe prototxt with the weights of the
// .caffemodel beside it when there is one.
class DnnModel : public Model {
 public:
  // Null (with the reason in error) when the file cannot be loaded, its input size is not fixed or
  // a requested output is not one the model can deliver.
  static std::unique_ptr<DnnModel> open(const std::string& path, const std::vector<std::string>& layer_names,
                                        std::string& error);

  int input_width() const override { return width_; }
  int input_height() const override { return height_; }
  bool execute(const float* image, int width, int height, std::string& error) override;
  float* output(const std::string& name, LayerDims& dims) override;

 private:
  DnnModel() = default;

  cv::dnn::Net net_;
  int width_ = 0;
  int height_ = 0;
  std::vector<std::string> layer_names_;
  std::vector<cv::Mat> outputs_;
  bool outputs_valid_ = false;
};

}  // namespace kelvra_host
