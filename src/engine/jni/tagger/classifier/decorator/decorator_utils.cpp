/*
 * Merges pairs of score vectors in place and derives the mirrored and top-cropped images that
 * decorators classify. For the top crop, top_class_is_verified decides from the first scores
 * whether one is wanted, and top_cropped then computes the box and cuts it out.
 */
#include "tagger/classifier/decorator/decorator_utils.h"

#include <algorithm>
#include <opencv2/core.hpp>

#include "image/bgr_mirror.h"
#include "image/image_utils.h"
#include "tagger/utils/image_transformer.h"
#include "utils/kav_log.h"

namespace decorator_utils {

void max_into(std::vector<float>& first, const std::vector<float>& second) {
  const std::size_t n = std::min(first.size(), second.size());
  for (std::size_t i = 0; i < n; ++i) {
    if (first[i] < second[i]) first[i] = second[i];
  }
}

void average_into(std::vector<float>& first, const std::vector<float>& second) {
  const std::size_t n = std::min(first.size(), second.size());
  for (std::size_t i = 0; i < n; ++i) first[i] = (first[i] + second[i]) * 0.5f;
}

int index_of_max(const std::vector<float>& scores) {
  int top = 0;
  for (std::size_t i = 1; i < scores.size(); ++i) {
    // The strict comparison keeps the earlier index on ties: 0.2, 0.5, 0.5 gives 1.
    if (scores[i] > scores[top]) top = static_cast<int>(i);
  }
  return top;
}

cv::Mat flipped(const cv::Mat& image) {
  cv::Mat out;
  return flipped(image, out);
}

cv::Mat flipped(const cv::Mat& image, cv::Mat& into) {
  if (image.empty()) return cv::Mat();
  // This has to come before the mirroring: the returned Mat shares its pixels with into, so a
  // caller may still hold the previous result, which would otherwise be overwritten.
  detach_if_shared(into);
  mirror_bgr(image, into);
  return into;
}

Rectangle top_crop_box(const Rectangle& box) {
  // For the box (0, 0, 99, 99) kept is 89.1, so left is 9.9 cut to 9, right is 89 and bottom is
  // 64.35 cut to 64.
  const float kept = static_cast<float>(box.right - box.left) * 0.9f;
  const int left = static_cast<int>(static_cast<float>(box.right) - kept);
  const int right = static_cast<int>(kept + static_cast<float>(box.left));
  const int top = box.top;
  const int bottom = static_cast<int>(static_cast<float>(box.bottom - box.top) * 0.65f + static_cast<float>(box.top));
  return Rectangle(left, top, right, bottom);
}

bool top_class_is_verified(const std::vector<float>& scores, const std::vector<int>& verified_classes) {
  // An empty score vector gives class 0 here, so it counts as verified when 0 is listed.
  const int top = index_of_max(scores);
  return std::find(verified_classes.begin(), verified_classes.end(), top) != verified_classes.end();
}

FrameImage top_cropped(const FrameImage& image, const char* log_file) {
  const Rectangle box(0, 0, image.cols - 1, image.rows - 1);
  const Rectangle cropped = top_crop_box(box);
  KAV_LOG_AS(log_file, "QK Debug: Image cropped from (%d, %d, %d, %d) to (%d, %d, %d, %d)", box.left, box.top,
             box.right, box.bottom, cropped.left, cropped.top, cropped.right, cropped.bottom);
  return get_expanded_image_crop(image, cropped);
}

}  // namespace decorator_utils
