#pragma once

#include <cstddef>
#include <memory>
#include <opencv2/core.hpp>
#include <vector>

#include "tagger/interfaces/IClassifier.h"

class Classifier;

// Adapter for a classification network with one extra raw output, the invalid-text score, at
// kTextInvalidIndex. Every other output is normalised; that one is returned as the network gave it.
class BaseClassifier_with_textinvalid : public IClassifier {
 public:
  // Position of the invalid-text score in the score vector.
  static constexpr std::size_t kTextInvalidIndex = 833;

  // For decorators that derive from this type and never touch the network field.
  BaseClassifier_with_textinvalid();
  explicit BaseClassifier_with_textinvalid(std::shared_ptr<Classifier> classifier_);

  std::vector<float> classify(cv::Mat image) override;

  // Softmax over every entry but the invalid-text one, which is returned unchanged. A vector too
  // short to hold that entry gets a plain softmax.
  std::vector<float> custom_softmax(std::vector<float> v);

 protected:
  std::shared_ptr<Classifier> classifier;
};
