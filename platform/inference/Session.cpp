#include "Session.h"

#include <sys/stat.h>
#include <cstdlib>
#include <iostream>

#include "DnnModel.h"
#include "PathText.h"
#include "ScriptedModel.h"

namespace kelvra_host {

namespace {

bool is_regular_file(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Failures are silent unless asked for: the host process owns its standard streams.
void report(const std::string& message) {
  if (std::getenv("KELVRA_HOST_VERBOSE") != nullptr) {
    // One write for the whole line: the library's log lines reach the same stream from other
    // threads and must not land between its pieces.
    std::cerr << ("kelvra host runtime: " + message + "\n") << std::flush;
  }
}

}  // namespace

bool Session::open_file(OpenRequest request) {
  model_.reset();
  last_error_.clear();
  const std::string& path = request.model_file;
  std::string error;
  if (ends_with(path, ".json")) {
    model_ = ScriptedModel::open(path, request, error);
  } else if (ends_with(path, ".onnx") || ends_with(path, ".prototxt")) {
    model_ = DnnModel::open(path, request.layer_names, error);
  } else {
    error = "unknown model format: " + path;
  }
  if (!model_) {
    last_error_ = error;
    report(error);
    return false;
  }
  model_path_ = path;
  return true;
}

bool Session::open_directory(OpenRequest request) {
  std::string dir = request.model_dir;
  // An empty directory (the engine found no model root) must not turn into a path relative to
  // whatever the process's working directory happens to be.
  if (dir.empty() || request.module_name.empty()) {
    model_.reset();
    last_error_ = "no model directory for module " + request.module_name;
    report(last_error_);
    return false;
  }
  if (dir.back() != '/') dir += '/';
  const std::string stem = dir + request.module_name + "/" + request.module_name;
  for (const char* extension : {".onnx", ".prototxt", ".json"}) {
    if (is_regular_file(stem + extension)) {
      request.model_file = stem + extension;
      return open_file(request);
    }
  }
  model_.reset();
  last_error_ = "no model for module " + request.module_name + " under " + request.model_dir;
  report(last_error_);
  return false;
}

bool Session::input_dims(int* width, int* height) const {
  if (!model_ || width == nullptr || height == nullptr) return false;
  *width = model_->input_width();
  *height = model_->input_height();
  return true;
}

bool Session::execute(const float* image, int width, int height) {
  std::string error;
  if (!model_) {
    last_error_ = "execute without an open model";
  } else if (model_->execute(image, width, height, error)) {
    return true;
  } else {
    last_error_ = "execute of " + model_path_ + " failed: " + error;
  }
  report(last_error_);
  return false;
}

float* Session::output(const std::string& name, LayerDims& dims) {
  if (!model_) return nullptr;
  return model_->output(name, dims);
}

}  // namespace kelvra_host
