#include "DnnModel.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <mutex>
#include <opencv2/core/utils/logger.hpp>
#include <regex>

#include "OnnxGraphInfo.h"
#include "PathText.h"

namespace kelvra_host {

namespace {

bool file_exists(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return static_cast<bool>(in);
}

// OpenCV reports a broken model on standard error before it throws; the failure already reaches the
// caller as a failed open, so its own report is wanted only when asked for.
void quiet_opencv() {
  // The log level is global to the process and the environment is read once, so setting the
  // variable after the first open changes nothing.
  static std::once_flag once;
  std::call_once(once, [] {
    cv::utils::logging::setLogLevel(std::getenv("KELVRA_HOST_VERBOSE") != nullptr
                                        ? cv::utils::logging::LOG_LEVEL_ERROR
                                        : cv::utils::logging::LOG_LEVEL_SILENT);
  });
}

// OpenCV's messages end in a line feed; the runtime's report is one line per failure.
std::string one_line(std::string text) {
  for (char& c : text) {
    if (c == '\n' || c == '\r') c = ' ';
  }
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

// The input size of a Caffe deploy file: "input_shape { dim: ... }" or four "input_dim:" lines.
bool caffe_input_shape(const std::string& path, std::vector<int>& shape, std::string& error) {
  std::ifstream in(path);
  if (!in) {
    error = "cannot read " + path;
    return false;
  }
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  shape.clear();
  const std::regex dim_re(R"(\bdim\s*:\s*(\d+))");
  const std::size_t block = text.find("input_shape");
  if (block != std::string::npos) {
    const std::size_t close = text.find('}', block);
    // Staying inside the first block keeps "dim" entries of other layers out. "input_shape { dim:
    // 1 dim: 3 dim: 224 dim: 320 }" yields 1, 3, 224, 320.
    const std::string body = text.substr(block, close == std::string::npos ? std::string::npos : close - block);
    for (std::sregex_iterator it(body.begin(), body.end(), dim_re), end; it != end; ++it) {
      shape.push_back(std::stoi((*it)[1].str()));
    }
  } else {
    // dim_re cannot match here: the underscore is a word character, so there is no word boundary
    // before "dim" in "input_dim".
    const std::regex input_dim_re(R"(\binput_dim\s*:\s*(\d+))");
    for (std::sregex_iterator it(text.begin(), text.end(), input_dim_re), end; it != end; ++it) {
      shape.push_back(std::stoi((*it)[1].str()));
    }
  }
  // This also refuses a file with two old-style inputs, whose eight "input_dim" lines end up in
  // one list.
  if (shape.size() != 4) {
    error = "no four-dimensional input size in " + path;
    return false;
  }
  return true;
}

}  // namespace

std::unique_ptr<DnnModel> DnnModel::open(const std::string& path, const std::vector<std::string>& layer_names,
                                         std::string& error) {
  quiet_opencv();
  std::unique_ptr<DnnModel> model(new DnnModel());
  model->layer_names_ = layer_names;
  std::vector<std::int64_t> shape;
  try {
    if (ends_with(path, ".onnx")) {
      OnnxGraphInfo info;
      if (!OnnxGraphInfo::read(path, info, error)) return nullptr;
      shape = info.input_shape;
      // Only graph outputs can be fetched by name from an ONNX model.
      for (const std::string& name : layer_names) {
        if (std::find(info.output_names.begin(), info.output_names.end(), name) == info.output_names.end()) {
          error = "model " + path + " has no output " + name;
          return nullptr;
        }
      }
      model->net_ = cv::dnn::readNetFromONNX(path);
    } else if (ends_with(path, ".prototxt")) {
      std::vector<int> caffe_shape;
      if (!caffe_input_shape(path, caffe_shape, error)) return nullptr;
      shape.assign(caffe_shape.begin(), caffe_shape.end());
      std::string weights = path.substr(0, path.size() - std::string(".prototxt").size()) + ".caffemodel";
      if (!file_exists(weights)) weights.clear();
      model->net_ = cv::dnn::readNetFromCaffe(path, weights);
      for (const std::string& name : layer_names) {
        if (model->net_.getLayerId(name) < 0) {
          error = "model " + path + " has no layer " + name;
          return nullptr;
        }
      }
    } else {
      error = "unknown model format: " + path;
      return nullptr;
    }
  } catch (const cv::Exception& e) {
    error = one_line(e.what());
    return nullptr;
  }
  if (model->net_.empty()) {
    error = "empty network in " + path;
    return nullptr;
  }
  // The runtime feeds one packed BGR image: batch 1, three channels.
  if (shape.size() != 4 || shape[0] != 1 || shape[1] != 3 || shape[2] <= 0 || shape[3] <= 0) {
    error = "input of " + path + " is not 1 x 3 x H x W";
    return nullptr;
  }
  model->height_ = static_cast<int>(shape[2]);
  model->width_ = static_cast<int>(shape[3]);
  return model;
}

bool DnnModel::execute(const float* image, int width, int height, std::string& error) {
  outputs_valid_ = false;
  // OpenCV would run a wrongly sized input without complaint.
  error = input_problem(image, width, height);
  if (!error.empty()) return false;
  try {
    const cv::Mat view(height, width, CV_32FC3, const_cast<float*>(image));
    const cv::Mat blob = cv::dnn::blobFromImage(view, 1.0, cv::Size(), cv::Scalar(), false, false, CV_32F);
    net_.setInput(blob);
    outputs_.clear();
    if (layer_names_.empty()) {
      net_.forward();
    } else {
      // One run per execute; every requested output is kept by name until the next one.
      net_.forward(outputs_, layer_names_);
    }
    for (cv::Mat& out : outputs_) {
      if (out.depth() != CV_32F) out.convertTo(out, CV_32F);
      if (!out.isContinuous()) out = out.clone();
    }
  } catch (const cv::Exception& e) {
    error = one_line(e.what());
    return false;
  }
  outputs_valid_ = outputs_.size() == layer_names_.size();
  if (!outputs_valid_) {
    error = "the forward pass gave " + std::to_string(outputs_.size()) + " outputs for " +
            std::to_string(layer_names_.size()) + " names";
  }
  return outputs_valid_;
}

float* DnnModel::output(const std::string& name, LayerDims& dims) {
  if (!outputs_valid_) return nullptr;
  const auto it = std::find(layer_names_.begin(), layer_names_.end(), name);
  if (it == layer_names_.end()) return nullptr;
  cv::Mat& out = outputs_[static_cast<std::size_t>(it - layer_names_.begin())];
  int sizes[4] = {1, 1, 1, 1};
  const int n = out.dims;
  if (n <= 4) {
    // Sizes are aligned to the innermost end and the rest stay 1: a 1 x 1000 result becomes 1, 1,
    // 1, 1000.
    for (int i = 0; i < n; ++i) sizes[4 - n + i] = out.size[i];
  } else {
    // Extra outer dimensions fold into the outermost size.
    int outer = 1;
    // A 2 x 3 x 4 x 5 x 6 result folds 2 and 3 into 6 and is reported as 6, 4, 5, 6. The element
    // count stays the same.
    for (int i = 0; i < n - 3; ++i) outer *= out.size[i];
    sizes[0] = outer;
    for (int i = 0; i < 3; ++i) sizes[1 + i] = out.size[n - 3 + i];
  }
  dims.d0 = sizes[0];
  dims.d1 = sizes[1];
  dims.d2 = sizes[2];
  dims.d3 = sizes[3];
  return out.ptr<float>();
}

}  // namespace kelvra_host
