#pragma once

#include <memory>
#include <opencv2/core.hpp>

#include <vector>
#include "image/frame_image.h"

#include "tagger/classifier/decorator/classifier_decorator.h"

// Classifies the frame and its centre, keeping for each class the larger of the two scores.
class ClassifierWithCenterCrop : public ClassifierDecorator {
 public:
  explicit ClassifierWithCenterCrop(std::shared_ptr<IClassifier> wrapped_);

  std::vector<float> classify(FrameImage image) override;

  // The centre of the image without crop_ratio of its width and height on each side, as a new
  // image.
  cv::Mat get_image_center_cropped(const cv::Mat& image);

 private:
  FrameImage center_of(const FrameImage& image) const;

 protected:
  float crop_ratio = 0.25f;
};
