#pragma once

#include <memory>
#include <opencv2/core.hpp>
#include <vector>

#include "tagger/classifier/decorator/classifier_decorator_with_textinvalid.h"

// ClassifierWithVerifiedTopCrop over a text-invalid classifier.
class ClassifierWithVerifiedTopCrop_with_textinvalid : public ClassifierDecorator_with_textinvalid {
 public:
  ClassifierWithVerifiedTopCrop_with_textinvalid(std::shared_ptr<BaseClassifier_with_textinvalid> wrapped_,
                                                 std::vector<int> verified_classes_);
  ~ClassifierWithVerifiedTopCrop_with_textinvalid() override;

  std::vector<float> classify(cv::Mat image) override;

  cv::Mat get_top_cropped(cv::Mat image);

 protected:
  std::vector<int> verified_classes;
  float crop_margins[4] = {0.1f, 0.0f, 0.1f, 0.35f};
};
