/*
 * Averages the wrapped classifier's scores for a frame and its mirror image, at the cost of two
 * classifications per call. The mirror buffer is kept between calls, so calls on one object must
 * not overlap.
 */
#include "tagger/classifier/decorator/classifier_with_flip.h"

#include <utility>

#include "tagger/classifier/decorator/decorator_utils.h"

ClassifierWithFlip::ClassifierWithFlip(std::shared_ptr<IClassifier> wrapped_)
    : ClassifierDecorator(std::move(wrapped_)) {}

ClassifierWithFlip::~ClassifierWithFlip() = default;

std::vector<float> ClassifierWithFlip::classify(cv::Mat image) {
  std::vector<float> first = ClassifierDecorator::classify(image);
  cv::Mat mirrored = get_image_flipped(image);
  std::vector<float> second = ClassifierDecorator::classify(mirrored);
  decorator_utils::average_into(first, second);
  return first;
}

cv::Mat ClassifierWithFlip::get_image_flipped(cv::Mat image) { return decorator_utils::flipped(image, mirror); }
