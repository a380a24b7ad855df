#pragma once

#include <string>

#include <opencv2/core.hpp>

#include "InputCollector.h"
#include "ResultPrinter.h"

namespace scene_detect {

// Writes copies of the frames with the reported boxes and labels drawn on them, as PNG files
// under one directory that mirrors the inputs' relative names.
class Annotator {
 public:
  explicit Annotator(std::string dir) : dir_(std::move(dir)) {}

  // The file an input's frame is written to: <dir>/<relative name without extension>.png, with
  // "_f<frame>" added for frames of videos and raw dumps.
  std::string output_path(const InputItem& item, int frame, bool multi_frame) const;

  // Draws r on a copy of bgr and writes it; false with a message when writing failed.
  bool write(const cv::Mat& bgr, const FrameResult& r, const std::string& path, std::string& error) const;

  // The drawing alone (for callers that keep the picture).
  static cv::Mat draw(const cv::Mat& bgr, const FrameResult& r);

 private:
  std::string dir_;
};

}  // namespace scene_detect
