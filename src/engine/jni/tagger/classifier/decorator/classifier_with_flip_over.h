#pragma once

#include <memory>
#include <opencv2/core.hpp>

#include <utility>
#include <vector>
#include "image/frame_image.h"

#include "tagger/classifier/decorator/decorator_utils.h"

// Classifies the frame and its mirror image and averages the two score vectors, over either
// decorator base (ClassifierDecorator or ClassifierDecorator_with_textinvalid).
template <class Decorator>
class ClassifierWithFlipOver : public Decorator {
 public:
  explicit ClassifierWithFlipOver(std::shared_ptr<typename Decorator::Wrapped> wrapped_)
      : Decorator(std::move(wrapped_)) {}

  std::vector<float> classify(FrameImage image) override {
    std::vector<float> first = Decorator::classify(image);
    // The mirror image is never made: its network inputs are resized from the frame's columns
    // taken right to left.
    std::vector<float> second = Decorator::classify(image.mirrored());
    decorator_utils::average_into(first, second);
    return first;
  }

  // Left and right exchanged, as a new image (not sharing the frame's pixels).
  cv::Mat get_image_flipped(const cv::Mat& image) { return decorator_utils::flipped(image, mirror); }

 private:
  // The last mirror image's pixels, reused for the next frame once nothing holds on to them.
  cv::Mat mirror;
};
