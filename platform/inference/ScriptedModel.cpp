/*
 * Plays back a model from a JSON script. Opening parses the script, acts out its open faults, then
 * loads the values of each requested layer into memory, so that execute reads no script or value
 * files. Each execute takes the next index, which decides both whether the run fails and which set
 * of values every layer delivers. Output hands out those values only while the latest execute was
 * a successful one. Broken scripts end as a null model with a reason, while a scripted throw
 * leaves open as an exception.
 */
#include "ScriptedModel.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>
#include <opencv2/core.hpp>
#ifndef KELVRA_HOST_WITHOUT_IMGCODECS
#include <opencv2/imgcodecs.hpp>
#endif
#include <stdexcept>
#include <thread>

#include "PathText.h"

namespace kelvra_host {

namespace {

using nlohmann::json;

// "/a/b.json" gives "/a" and "b.json" gives ".". For "/b.json" the result is empty, and the slash
// added by resolve turns it back into the root.
std::string directory_of(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

// Paths inside a script are relative to the script's own directory unless absolute.
std::string resolve(const std::string& script, const std::string& path) {
  if (!path.empty() && path[0] == '/') return path;
  return directory_of(script) + "/" + path;
}

// Reads the floats in the machine's own byte order and insists on the exact length.
bool read_floats(const std::string& path, std::size_t count, std::vector<float>& out, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = "cannot read " + path;
    return false;
  }
  out.assign(count, 0.0f);
  in.read(reinterpret_cast<char*>(out.data()), static_cast<std::streamsize>(count * sizeof(float)));
  // A short file shows in gcount, a longer one in peek still finding a byte. With count 0 only an
  // empty file passes.
  if (static_cast<std::size_t>(in.gcount()) != count * sizeof(float) || in.peek() != EOF) {
    error = path + " does not hold exactly " + std::to_string(count) + " floats";
    return false;
  }
  return true;
}

// One set of values: an inline array, a fill value or a raw float32 file.
bool read_values(const std::string& script, const json& values_json, std::size_t count, std::vector<float>& out,
                 std::string& error) {
  // A value of the wrong JSON type throws from get, and the handler in open turns that into an
  // error. The size test further down matters for inline arrays, since a fill always makes exactly
  // count values.
  if (values_json.is_array()) {
    out = values_json.get<std::vector<float>>();
  } else if (values_json.is_object() && values_json.contains("fill")) {
    out.assign(count, values_json.at("fill").get<float>());
  } else if (values_json.is_object() && values_json.contains("file")) {
    return read_floats(resolve(script, values_json.at("file").get<std::string>()), count, out, error);
  } else {
    error = "values must be an array, {\"fill\": x} or {\"file\": path}";
    return false;
  }
  if (out.size() != count) {
    error = "expected " + std::to_string(count) + " values, got " + std::to_string(out.size());
    return false;
  }
  return true;
}

// Truncates the file, so it describes the latest open only. For directory opens model_file is
// already the file that was found.
void write_open_record(const std::string& path, const OpenRequest& request) {
  json record = {{"entry_point", request.entry_point},
                 {"model_file", request.model_file},
                 {"model_dir", request.model_dir},
                 {"module_name", request.module_name},
                 {"layer_names", request.layer_names},
                 {"compute_unit", request.compute_unit},
                 {"execution_data_type", request.execution_data_type},
                 {"has_latency", request.has_latency},
                 {"latency", request.latency}};
  std::ofstream out(path, std::ios::trunc);
  out << record.dump(2) << "\n";
}

}  // namespace

std::unique_ptr<ScriptedModel> ScriptedModel::open(const std::string& path, const OpenRequest& request,
                                                   std::string& error) {
  json script;
  try {
    std::ifstream in(path);
    if (!in) {
      error = "cannot read " + path;
      return nullptr;
    }
    script = json::parse(in);
  } catch (const json::exception& e) {
    error = std::string("invalid script ") + path + ": " + e.what();
    return nullptr;
  }
  if (!script.is_object()) {
    error = "script " + path + " is not a JSON object";
    return nullptr;
  }

  std::unique_ptr<ScriptedModel> model(new ScriptedModel());
  // An absent "faults" becomes an empty object, so the lookups below fall back to their defaults
  // without separate tests.
  json faults = script.value("faults", json::object());
  try {
    // Recorded before the delay and the faults, so that a test can also see the request of an open
    // that is scripted to fail.
    if (script.contains("save_open")) {
      write_open_record(resolve(path, script.at("save_open").get<std::string>()), request);
    }
    const int delay_ms = faults.value("open_delay_ms", 0);
    if (delay_ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(delay_ms));
    const std::string open_fault = faults.value("open", std::string());
    // A std::runtime_error is not a json::exception, so the handler at the end does not catch it
    // and it reaches the caller of open.
    if (open_fault == "throw") throw std::runtime_error("scripted open failure of " + path);
    if (open_fault == "fail") {
      error = "scripted open failure of " + path;
      return nullptr;
    }

    const json& input = script.at("input");
    model->width_ = input.at("width").get<int>();
    model->height_ = input.at("height").get<int>();
    if (model->width_ <= 0 || model->height_ <= 0) {
      error = "input size of " + path + " must be positive";
      return nullptr;
    }

    for (const std::string& name : faults.value("missing_layers", std::vector<std::string>())) {
      model->missing_.insert(name);
    }
    // Null when the fault is absent, and then neither branch applies. The string "fail" fails
    // every execute; an array such as [0, 2] fails the first and the third, as indices count from
    // 0.
    const json& execute_fault = faults.value("execute", json());
    if (execute_fault.is_string() && execute_fault.get<std::string>() == "fail") {
      model->execute_always_fails_ = true;
    } else if (execute_fault.is_array()) {
      for (long index : execute_fault.get<std::vector<long>>()) model->failing_executes_.insert(index);
    }
    if (script.contains("save_input")) {
      model->save_input_path_ = resolve(path, script.at("save_input").get<std::string>());
    }

    const json layers = script.value("layers", json::object());
    // Only requested layers are loaded. One listed as missing is skipped before the lookup, so the
    // script need not describe it.
    for (const std::string& name : request.layer_names) {
      if (model->missing_.count(name) != 0) continue;
      if (!layers.contains(name)) {
        error = "script " + path + " has no layer " + name;
        return nullptr;
      }
      const json& layer_json = layers.at(name);
      Layer layer;
      layer.name = name;
      std::vector<int> shape = layer_json.at("shape").get<std::vector<int>>();
      if (shape.empty() || shape.size() > 4) {
        error = "layer " + name + " needs one to four sizes";
        return nullptr;
      }
      int sizes[4] = {1, 1, 1, 1};
      std::size_t count = 1;
      for (std::size_t i = 0; i < shape.size(); ++i) {
        // Tested before the conversion to size_t, which would turn a negative size into a huge
        // count.
        if (shape[i] < 0) {
          error = "layer " + name + " has a negative size";
          return nullptr;
        }
        // Sizes are aligned to the innermost end and the outer ones stay 1: shape [10, 4] becomes
        // 1, 1, 10, 4 with count 40.
        sizes[4 - shape.size() + i] = shape[i];
        count *= static_cast<std::size_t>(shape[i]);
      }
      layer.dims = {sizes[0], sizes[1], sizes[2], sizes[3]};
      // When a layer has both keys, "sequence" wins and "values" is not read.
      if (layer_json.contains("sequence")) {
        for (const json& step : layer_json.at("sequence")) {
          std::vector<float> values;
          if (!read_values(path, step, count, values, error)) {
            error = "layer " + name + ": " + error;
            return nullptr;
          }
          layer.sequence.push_back(std::move(values));
        }
      } else if (layer_json.contains("values")) {
        std::vector<float> values;
        if (!read_values(path, layer_json.at("values"), count, values, error)) {
          error = "layer " + name + ": " + error;
          return nullptr;
        }
        layer.sequence.push_back(std::move(values));
      }
      // This means no set at all. A layer with a size of 0 passes with one set of no values. From
      // here on every layer has at least one set, which execute relies on.
      if (layer.sequence.empty()) {
        error = "layer " + name + " has no values";
        return nullptr;
      }
      model->layers_.push_back(std::move(layer));
    }
  } catch (const json::exception& e) {
    error = std::string("invalid script ") + path + ": " + e.what();
    return nullptr;
  }
  return model;
}

bool ScriptedModel::execute(const float* image, int width, int height, std::string& error) {
  // The index is used up even when the image is refused or the run fails, so a failed execute
  // still moves the sequences on by one step.
  const long index = executes_++;
  // Cleared first, so that after any failure below output returns null instead of the previous
  // run's values.
  outputs_valid_ = false;
  error = input_problem(image, width, height);
  if (!error.empty()) return false;
  // Saved ahead of the scripted failure, so a run that is made to fail still leaves its input
  // behind.
  if (!save_input_path_.empty()) save_input(image, width, height);
  if (execute_always_fails_ || failing_executes_.count(index) != 0) {
    error = "scripted failure of execute " + std::to_string(index);
    return false;
  }
  for (Layer& layer : layers_) {
    // With three sets, executes 0, 1 and 2 use sets 0, 1 and 2, and execute 5 uses set 2 again.
    const std::size_t step = std::min<std::size_t>(static_cast<std::size_t>(index), layer.sequence.size() - 1);
    // A fresh copy each time: callers may overwrite a layer in place.
    layer.current = layer.sequence[step];
  }
  outputs_valid_ = true;
  return true;
}

void ScriptedModel::save_input(const float* image, int width, int height) const {
#ifndef KELVRA_HOST_WITHOUT_IMGCODECS
  if (ends_with(save_input_path_, ".png") || ends_with(save_input_path_, ".bmp")) {
    // The view shares the caller's pixels, and the cast is needed because cv::Mat takes a
    // non-const pointer; nothing writes through it. Three floats per pixel in B, G, R order is the
    // layout OpenCV expects.
    const cv::Mat view(height, width, CV_32FC3, const_cast<float*>(image));
    cv::Mat bytes;
    // Rounds and clamps to 0..255: 12.6 becomes 13, 300 becomes 255 and -5 becomes 0.
    view.convertTo(bytes, CV_8UC3);
    cv::imwrite(save_input_path_, bytes);
    return;
  }
#endif
  // Raw float32, exactly as received: tests compare it value for value.
  std::ofstream out(save_input_path_, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(image),
            static_cast<std::streamsize>(sizeof(float) * 3 * static_cast<std::size_t>(width) *
                                         static_cast<std::size_t>(height)));
}

float* ScriptedModel::output(const std::string& name, LayerDims& dims) {
  // A missing layer was never loaded; the test states that outright instead of leaving it to the
  // search below.
  if (!outputs_valid_ || missing_.count(name) != 0) return nullptr;
  for (Layer& layer : layers_) {
    if (layer.name != name) continue;
    dims = layer.dims;
    // A layer of no values still has a valid address, distinct from "not delivered".
    static float empty_layer = 0.0f;
    // data() of an empty vector may be null, which the caller would take for a missing layer.
    return layer.current.empty() ? &empty_layer : layer.current.data();
  }
  return nullptr;
}

}  // namespace kelvra_host
