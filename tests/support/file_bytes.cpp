/*
 * Reads files whole and converts between raw bytes and packed floats in the machine's own byte
 * order.
 */
#include "support/file_bytes.h"

#include <cstring>
#include <fstream>
#include <iterator>

namespace sd_test {

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::vector<float> read_floats(const std::string& path) {
  const std::string bytes = read_file(path);
  // Division rounds down: with 4-byte floats, 10 bytes give 2 values; an unreadable file gives
  // none.
  std::vector<float> values(bytes.size() / sizeof(float));
  if (!values.empty()) std::memcpy(values.data(), bytes.data(), values.size() * sizeof(float));
  return values;
}

std::string float_bytes(const std::vector<float>& values) {
  return std::string(reinterpret_cast<const char*>(values.data()), values.size() * sizeof(float));
}

}  // namespace sd_test
