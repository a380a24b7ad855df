#pragma once

#include <opencv2/core.hpp>

namespace sd_test {

// An 8-bit BGR frame of uniformly random pixels (OpenCV's fixed default seed: the same frame in
// every run of a program).
inline cv::Mat make_frame(int cols, int rows) {
  cv::Mat frame(rows, cols, CV_8UC3);
  cv::randu(frame, 0, 256);
  return frame;
}

}  // namespace sd_test
