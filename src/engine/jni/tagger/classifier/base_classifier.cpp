/*
 * Runs the network over the image and then reads the output layer; a refused run returns an empty
 * vector before any layer is read.
 */
#include "tagger/classifier/base_classifier.h"

#include <utility>

#include "net/Classifier.h"
#include "tagger/classifier/network_image.h"

BaseClassifier::BaseClassifier(std::shared_ptr<Classifier> classifier_) : classifier(std::move(classifier_)) {}

std::vector<float> BaseClassifier::classify(FrameImage image) {
  if (!network_image::run_whole_image(classifier.get(), image)) return {};
  int d0 = 0;
  int d1 = 0;
  int d2 = 0;
  int d3 = 0;
  return classifier->get_softmax("prob", d0, d1, d2, d3);
}
