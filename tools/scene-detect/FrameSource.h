#pragma once

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <opencv2/core.hpp>
#include <opencv2/videoio.hpp>

#include "CameraBuffer.h"
#include "InputCollector.h"
#include "Options.h"

namespace scene_detect {

// One frame as it is handed to execute.
struct Frame {
  int index = 0;  // frame number in its video or raw dump; 0 for a picture
  std::vector<char> buffer;
  int width = 0;
  int height = 0;
  iudl::ImageFormat format = iudl::BGR;
};

// Reads the frames of one input: a picture (one frame), a video (every n-th frame) or a raw dump
// (every n-th of one or more buffers of the raw size back to back).
class FrameSource {
 public:
  // false with a message when the input cannot be read at all.
  bool open(const InputItem& item, const Options& options, std::string& error);
  // false at the end; error is set when reading stopped because of a fault.
  bool next(Frame& frame, std::string& error);
  // Frames this input will deliver, or 0 when unknown.
  long expected_frames() const { return expected_; }

 private:
  InputKind kind_ = InputKind::Image;
  iudl::ImageFormat format_ = iudl::BGR;
  CameraBuffer::Range range_ = CameraBuffer::Range::Full;
  int every_ = 1;
  long expected_ = 0;
  bool done_ = false;
  cv::Mat picture_;
  cv::VideoCapture video_;
  long video_index_ = 0;
  std::ifstream raw_;
  int raw_width_ = 0;
  int raw_height_ = 0;
  std::size_t raw_bytes_ = 0;
  long raw_index_ = 0;
  long raw_frames_ = 0;
  std::string path_;
};

}  // namespace scene_detect
