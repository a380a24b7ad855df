#pragma once

#include <memory>
#include <opencv2/core.hpp>
#include <vector>

#include "tagger/classifier/decorator/classifier_decorator.h"

// Classifies the frame and its mirror image and averages the two score vectors.
class ClassifierWithFlip : public ClassifierDecorator {
 public:
  explicit ClassifierWithFlip(std::shared_ptr<IClassifier> wrapped_);
  ~ClassifierWithFlip() override;

  std::vector<float> classify(cv::Mat image) override;

  // Left and right exchanged, as a new image (not sharing the frame's pixels).
  cv::Mat get_image_flipped(cv::Mat image);

 private:
  // The last mirror image's pixels, reused for the next frame once nothing holds on to them.
  cv::Mat mirror;
};
