/*
 * Averages a text-invalid classifier's scores over a frame and its mirror image. The mirror buffer
 * is kept between calls, so calls on one object must not overlap.
 */
#include "tagger/classifier/decorator/classifier_with_flip_with_textinvalid.h"

#include <utility>

#include "tagger/classifier/decorator/decorator_utils.h"

ClassifierWithFlip_with_textinvalid::ClassifierWithFlip_with_textinvalid(
    std::shared_ptr<BaseClassifier_with_textinvalid> wrapped_)
    : ClassifierDecorator_with_textinvalid(std::move(wrapped_)) {}

ClassifierWithFlip_with_textinvalid::~ClassifierWithFlip_with_textinvalid() = default;

std::vector<float> ClassifierWithFlip_with_textinvalid::classify(cv::Mat image) {
  std::vector<float> first = ClassifierDecorator_with_textinvalid::classify(image);
  cv::Mat mirrored = get_image_flipped(image);
  std::vector<float> second = ClassifierDecorator_with_textinvalid::classify(mirrored);
  // The raw entry at kTextInvalidIndex is averaged like the others: 2.0 and 4.0 give 3.0.
  decorator_utils::average_into(first, second);
  return first;
}

cv::Mat ClassifierWithFlip_with_textinvalid::get_image_flipped(cv::Mat image) {
  return decorator_utils::flipped(image, mirror);
}
