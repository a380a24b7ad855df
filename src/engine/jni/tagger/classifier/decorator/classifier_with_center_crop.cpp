/*
 * Runs the wrapped classifier on the full frame and on its centre, then merges the scores by
 * maximum, so a class that is strong in either view keeps its strong score.
 */
#include "tagger/classifier/decorator/classifier_with_center_crop.h"

#include <utility>

#include "tagger/classifier/decorator/decorator_utils.h"

ClassifierWithCenterCrop::ClassifierWithCenterCrop(std::shared_ptr<IClassifier> wrapped_)
    : ClassifierDecorator(std::move(wrapped_)) {}

std::vector<float> ClassifierWithCenterCrop::classify(cv::Mat image) {
  std::vector<float> first = ClassifierDecorator::classify(image);
  cv::Mat crop = get_image_center_cropped(image);
  std::vector<float> second = ClassifierDecorator::classify(crop);
  decorator_utils::max_into(first, second);
  return first;
}

cv::Mat ClassifierWithCenterCrop::get_image_center_cropped(cv::Mat image) {
  // The margins are truncated to whole pixels: with crop_ratio 0.25, 101 columns give mx = 25 and
  // a crop 51 wide.
  const int mx = static_cast<int>(static_cast<float>(image.cols) * crop_ratio);
  const int my = static_cast<int>(static_cast<float>(image.rows) * crop_ratio);
  // A copy, not a view: the networks read the pixels as one packed buffer.
  return image(cv::Rect(mx, my, image.cols - 2 * mx, image.rows - 2 * my)).clone();
}
