#include "tagger/classifier/base_classifier_with_textinvalid.h"

#include <cmath>

std::vector<float> BaseClassifier_with_textinvalid::classify(FrameImage image) {
  return custom_softmax(BaseClassifier::classify(image));
}

std::vector<float> BaseClassifier_with_textinvalid::custom_softmax(std::vector<float> v) {
  if (v.empty()) return v;
  // A vector too short to hold the invalid-text entry has none, so every entry takes part.
  const std::size_t skip = v.size() > kTextInvalidIndex ? kTextInvalidIndex : v.size();
  float m = v[0];
  for (std::size_t i = 0; i < v.size(); ++i) {
    if (i != skip && v[i] >= m) m = v[i];
  }
  float s = 0.0f;
  for (std::size_t i = 0; i < v.size(); ++i) {
    if (i == skip) continue;
    v[i] = std::exp(v[i] - m);
    s += v[i];
  }
  for (std::size_t i = 0; i < v.size(); ++i) {
    if (i != skip) v[i] = v[i] / s;
  }
  return v;
}
