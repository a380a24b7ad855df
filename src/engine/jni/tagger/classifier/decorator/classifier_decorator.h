#pragma once

#include <memory>
#include <opencv2/core.hpp>
#include <vector>

#include "tagger/interfaces/IClassifier.h"

// Wraps another classifier; decorators derived from it reach the wrapped one only through
// this forwarding classify.
class ClassifierDecorator : public IClassifier {
 public:
  explicit ClassifierDecorator(std::shared_ptr<IClassifier> wrapped_);
  ~ClassifierDecorator() override;

  std::vector<float> classify(cv::Mat image) override;

 protected:
  std::shared_ptr<IClassifier> wrapped;
};
