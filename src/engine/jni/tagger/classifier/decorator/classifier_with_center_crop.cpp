/*
 * Scores the frame twice through the wrapped classifier, whole and centre only, and merges the
 * second vector into the first by maximum.
 */
#include "tagger/classifier/decorator/classifier_with_center_crop.h"

#include <utility>

#include "tagger/classifier/decorator/decorator_utils.h"

ClassifierWithCenterCrop::ClassifierWithCenterCrop(std::shared_ptr<IClassifier> wrapped_)
    : ClassifierDecorator(std::move(wrapped_)) {}

std::vector<float> ClassifierWithCenterCrop::classify(FrameImage image) {
  std::vector<float> first = ClassifierDecorator::classify(image);
  std::vector<float> second = ClassifierDecorator::classify(center_of(image));
  decorator_utils::max_into(first, second);
  return first;
}

cv::Mat ClassifierWithCenterCrop::get_image_center_cropped(const cv::Mat& image) {
  return center_of(FrameImage(image)).pixels().clone();
}

FrameImage ClassifierWithCenterCrop::center_of(const FrameImage& image) const {
  // The margin is rounded down and taken off both sides: 100 columns at 0.25 give mx = 25 and a
  // width of 50, 7 columns give mx = 1 and a width of 5.
  const int mx = static_cast<int>(static_cast<float>(image.cols) * crop_ratio);
  const int my = static_cast<int>(static_cast<float>(image.rows) * crop_ratio);
  return image.region(cv::Rect(mx, my, image.cols - 2 * mx, image.rows - 2 * my));
}
