#pragma once

#include <memory>
#include <opencv2/core.hpp>
#include <vector>

#include "tagger/classifier/decorator/classifier_decorator.h"

// When the frame's top class is one of verified_classes, classifies the upper part of the frame
// instead and answers those scores.
class ClassifierWithVerifiedTopCrop : public ClassifierDecorator {
 public:
  ClassifierWithVerifiedTopCrop(std::shared_ptr<IClassifier> wrapped_, std::vector<int> verified_classes_);
  ~ClassifierWithVerifiedTopCrop() override;

  std::vector<float> classify(cv::Mat image) override;

  cv::Mat get_top_cropped(cv::Mat image);

 protected:
  std::vector<int> verified_classes;
  // Shares of the width and height cut away on the left, top, right and bottom.
  float crop_margins[4] = {0.1f, 0.0f, 0.1f, 0.35f};
};
