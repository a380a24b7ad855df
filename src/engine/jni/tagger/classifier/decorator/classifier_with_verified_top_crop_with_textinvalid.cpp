/*
 * Classifies the frame with a text-invalid classifier and, when the top position is a listed one,
 * returns the scores of the upper part instead, including that pass's invalid-text score.
 */
#include "tagger/classifier/decorator/classifier_with_verified_top_crop_with_textinvalid.h"

#include <utility>

#include "tagger/classifier/decorator/decorator_utils.h"

ClassifierWithVerifiedTopCrop_with_textinvalid::ClassifierWithVerifiedTopCrop_with_textinvalid(
    std::shared_ptr<BaseClassifier_with_textinvalid> wrapped_, std::vector<int> verified_classes_)
    : ClassifierDecorator_with_textinvalid(std::move(wrapped_)),
      verified_classes(std::move(verified_classes_)) {}

ClassifierWithVerifiedTopCrop_with_textinvalid::~ClassifierWithVerifiedTopCrop_with_textinvalid() = default;

std::vector<float> ClassifierWithVerifiedTopCrop_with_textinvalid::classify(cv::Mat image) {
  std::vector<float> scores = ClassifierDecorator_with_textinvalid::classify(image);
  // The search for the top covers the raw invalid-text score too. If that is the largest entry,
  // position 833 is what gets looked up in verified_classes.
  if (!decorator_utils::top_class_is_verified(scores, verified_classes)) return scores;
  // The crop's scores replace the frame's: the listed classes are trusted only from the upper part.
  cv::Mat crop = get_top_cropped(image);
  return ClassifierDecorator_with_textinvalid::classify(crop);
}

cv::Mat ClassifierWithVerifiedTopCrop_with_textinvalid::get_top_cropped(cv::Mat image) {
  // The name only labels the log line; the crop is the same as for the plain twin.
  return decorator_utils::top_cropped(image, "classifier_with_verified_top_crop_with_textinvalid");
}
