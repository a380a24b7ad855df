#pragma once

#include <memory>
#include <opencv2/core.hpp>
#include <vector>

#include "tagger/classifier/decorator/classifier_decorator_with_textinvalid.h"

// ClassifierWithFlip over a text-invalid classifier.
class ClassifierWithFlip_with_textinvalid : public ClassifierDecorator_with_textinvalid {
 public:
  explicit ClassifierWithFlip_with_textinvalid(std::shared_ptr<BaseClassifier_with_textinvalid> wrapped_);
  ~ClassifierWithFlip_with_textinvalid() override;

  std::vector<float> classify(cv::Mat image) override;

  cv::Mat get_image_flipped(cv::Mat image);

 private:
  // The last mirror image's pixels, reused for the next frame once nothing holds on to them.
  cv::Mat mirror;
};
