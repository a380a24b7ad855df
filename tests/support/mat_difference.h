#pragma once

#include <opencv2/core.hpp>

#include <cstring>
#include <string>

namespace sd_test {

// Where two images first differ ("" when they are equal byte for byte): their sizes or types, or
// the first pixel that differs with its channel values (8-bit and float images).
inline std::string first_difference(const cv::Mat& a, const cv::Mat& b) {
  if (a.size() != b.size() || a.type() != b.type()) {
    return "size " + std::to_string(a.cols) + "x" + std::to_string(a.rows) + " vs " + std::to_string(b.cols) + "x" +
           std::to_string(b.rows);
  }
  const std::size_t pixel = a.elemSize();
  const auto channels = [&](const cv::Mat& m, int r, int c) {
    std::string out;
    for (int k = 0; k < m.channels(); ++k) {
      if (k > 0) out += ",";
      out += m.depth() == CV_32F ? std::to_string(m.ptr<float>(r)[c * m.channels() + k])
                                 : std::to_string(static_cast<int>(m.ptr<unsigned char>(r)[c * m.channels() + k]));
    }
    return out;
  };
  for (int r = 0; r < a.rows; ++r) {
    if (std::memcmp(a.ptr(r), b.ptr(r), a.cols * pixel) == 0) continue;
    for (int c = 0; c < a.cols; ++c) {
      if (std::memcmp(a.ptr(r) + c * pixel, b.ptr(r) + c * pixel, pixel) != 0) {
        return "row " + std::to_string(r) + " column " + std::to_string(c) + ": " + channels(a, r, c) + " vs " +
               channels(b, r, c);
      }
    }
  }
  return "";
}

}  // namespace sd_test
