#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kelvra_host {

// What the runtime needs to know of an ONNX model before its first run, read straight from the
// file: OpenCV reports neither the input size nor the graph outputs until it has run once.
struct OnnxGraphInfo {
  std::string input_name;
  std::vector<std::int64_t> input_shape;  // the first graph input that is not an initializer
  std::vector<std::string> output_names;

  // False (with the reason in error) for an unreadable file, a malformed protobuf, no real input,
  // or an input with a symbolic or unknown size.
  static bool read(const std::string& path, OnnxGraphInfo& info, std::string& error);
};

}  // namespace kelvra_host
