#pragma once

#include <cstddef>
#include <opencv2/core.hpp>

#include <vector>
#include "image/frame_image.h"

#include "tagger/classifier/base_classifier.h"

// Adapter for a classification network with one extra raw output, the invalid-text score, at
// kTextInvalidIndex. Every other output is normalised; that one is returned as the network gave it.
class BaseClassifier_with_textinvalid : public BaseClassifier {
 public:
  // Position of the invalid-text score in the score vector.
  static constexpr std::size_t kTextInvalidIndex = 833;

  // The default one is for decorators that derive from this type and never touch the network field.
  BaseClassifier_with_textinvalid() = default;
  using BaseClassifier::BaseClassifier;

  // The network's "prob" layer through custom_softmax.
  std::vector<float> classify(FrameImage image) override;

  // Softmax over every entry but the invalid-text one, which is returned unchanged. A vector too
  // short to hold that entry gets a plain softmax.
  std::vector<float> custom_softmax(std::vector<float> v);
};
