#pragma once

#include <set>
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

  // Creates the directory and writes and removes a file in it, so that a directory the copies
  // cannot go to is found before any frame is processed; false with a message.
  bool prepare(std::string& error) const;

  // The name of an input's copies, without ".png": <dir>/<relative name>, extension kept, so that
  // x.png and x.jpg, or a.nv21 and a.nv12, keep apart. An input whose name an earlier input
  // already has (the same file name given from two places) gets "~2", "~3", ... appended.
  std::string reserve(const InputItem& item);

  // The file one frame is written to: base + ".png", or base + "_f<frame, six digits>.png" for
  // the frames of videos and raw dumps.
  static std::string frame_path(const std::string& base, int frame, bool multi_frame);
  // "_f<frame, six digits>", the part of a frame's name after its input's.
  static std::string frame_suffix(int frame);

  // Draws what format_text shows for top on a copy of bgr and writes it; false with a message
  // when writing failed.
  bool write(const cv::Mat& bgr, const FrameResult& r, int top, const std::string& path, std::string& error) const;

  // The drawing alone: of the first top records (0: all), those the mode reports as found (in a
  // mode with scores, those scored above 0), labelled with their score where the mode has one;
  // whole-frame ones are listed in the corner as far as the picture has room, with a last line
  // counting the found ones left out.
  static cv::Mat draw(const cv::Mat& bgr, const FrameResult& r, int top);

 private:
  std::string dir_;
  std::set<std::string> taken_;
};

}  // namespace scene_detect
