#include "tagger/classifier/decorator/classifier_with_verified_top_crop_with_textinvalid.h"

#include <algorithm>
#include <utility>

#include "tagger/classifier/decorator/decorator_utils.h"
#include "tagger/utils/image_transformer.h"
#include "types/Rectangle.h"
#include "utils/kav_log.h"

ClassifierWithVerifiedTopCrop_with_textinvalid::ClassifierWithVerifiedTopCrop_with_textinvalid(
    std::shared_ptr<BaseClassifier_with_textinvalid> wrapped_, std::vector<int> verified_classes_)
    : ClassifierDecorator_with_textinvalid(std::move(wrapped_)),
      verified_classes(std::move(verified_classes_)) {}

ClassifierWithVerifiedTopCrop_with_textinvalid::~ClassifierWithVerifiedTopCrop_with_textinvalid() = default;

std::vector<float> ClassifierWithVerifiedTopCrop_with_textinvalid::classify(cv::Mat image) {
  std::vector<float> scores = ClassifierDecorator_with_textinvalid::classify(image);
  const int top = decorator_utils::index_of_max(scores);
  if (std::find(verified_classes.begin(), verified_classes.end(), top) == verified_classes.end()) {
    return scores;
  }
  // The crop's scores replace the frame's: the listed classes are trusted only from the upper part.
  cv::Mat crop = get_top_cropped(image);
  return ClassifierDecorator_with_textinvalid::classify(crop);
}

cv::Mat ClassifierWithVerifiedTopCrop_with_textinvalid::get_top_cropped(cv::Mat image) {
  const Rectangle box(0, 0, image.cols - 1, image.rows - 1);
  const Rectangle cropped = decorator_utils::top_crop_box(box);
  KAV_LOG("QK Debug: Image cropped from (%d, %d, %d, %d) to (%d, %d, %d, %d)", box.left, box.top, box.right,
          box.bottom, cropped.left, cropped.top, cropped.right, cropped.bottom);
  cv::Mat out;
  return get_expanded_image_crop(image, cropped, out);
}
