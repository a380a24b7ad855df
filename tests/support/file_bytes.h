#pragma once

#include <string>
#include <vector>

namespace sd_test {

// The whole file, "" when it cannot be read.
std::string read_file(const std::string& path);
// The file as packed native floats (a trailing partial value is dropped).
std::vector<float> read_floats(const std::string& path);
// The floats' bytes, as a scripted model's value file holds them.
std::string float_bytes(const std::vector<float>& values);

}  // namespace sd_test
