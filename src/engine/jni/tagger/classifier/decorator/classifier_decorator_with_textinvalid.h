#pragma once

#include <memory>
#include <opencv2/core.hpp>
#include <vector>

#include "tagger/classifier/base_classifier_with_textinvalid.h"

// The decorator base for text-invalid classifiers. It is itself a text-invalid classifier, so a
// decorated one can be installed where a text-invalid classifier is required.
class ClassifierDecorator_with_textinvalid : public BaseClassifier_with_textinvalid {
 public:
  explicit ClassifierDecorator_with_textinvalid(std::shared_ptr<BaseClassifier_with_textinvalid> wrapped_);
  ~ClassifierDecorator_with_textinvalid() override;

  std::vector<float> classify(cv::Mat image) override;

 protected:
  std::shared_ptr<BaseClassifier_with_textinvalid> wrapped;
};
