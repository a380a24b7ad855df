#include "tagger/classifier/base_classifier_with_textinvalid.h"

#include <cmath>
#include <utility>

#include "net/Classifier.h"
#include "tagger/classifier/network_image.h"

BaseClassifier_with_textinvalid::BaseClassifier_with_textinvalid() = default;

BaseClassifier_with_textinvalid::BaseClassifier_with_textinvalid(std::shared_ptr<Classifier> classifier_)
    : classifier(std::move(classifier_)) {}

std::vector<float> BaseClassifier_with_textinvalid::classify(cv::Mat image) {
  if (!network_image::run_whole_image(classifier.get(), image)) return {};
  int d0 = 0;
  int d1 = 0;
  int d2 = 0;
  int d3 = 0;
  return custom_softmax(classifier->get_softmax("prob", d0, d1, d2, d3));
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
