/*
 * Classifies the whole frame first and uses those scores only to decide whether a second pass on
 * the upper part is needed. When it is, the second result is returned alone, with no merging.
 */
#include "tagger/classifier/decorator/classifier_with_verified_top_crop.h"

#include <utility>

#include "tagger/classifier/decorator/decorator_utils.h"

ClassifierWithVerifiedTopCrop::ClassifierWithVerifiedTopCrop(std::shared_ptr<IClassifier> wrapped_,
                                                             std::vector<int> verified_classes_)
    : ClassifierDecorator(std::move(wrapped_)), verified_classes(std::move(verified_classes_)) {}

ClassifierWithVerifiedTopCrop::~ClassifierWithVerifiedTopCrop() = default;

std::vector<float> ClassifierWithVerifiedTopCrop::classify(cv::Mat image) {
  std::vector<float> scores = ClassifierDecorator::classify(image);
  // An empty verified_classes matches nothing, so the frame's scores are returned after one pass.
  if (!decorator_utils::top_class_is_verified(scores, verified_classes)) return scores;
  // The crop's scores replace the frame's: the listed classes are trusted only from the upper part.
  cv::Mat crop = get_top_cropped(image);
  // The crop's own top class is not checked against the list again.
  return ClassifierDecorator::classify(crop);
}

cv::Mat ClassifierWithVerifiedTopCrop::get_top_cropped(cv::Mat image) {
  return decorator_utils::top_cropped(image, "classifier_with_verified_top_crop");
}
