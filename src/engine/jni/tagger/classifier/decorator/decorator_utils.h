#pragma once

#include <opencv2/core.hpp>
#include <vector>

#include "image/frame_image.h"
#include "types/Rectangle.h"

// Score and image operations shared by the classifier decorators and their text-invalid twins.
namespace decorator_utils {

// first[i] = max(first[i], second[i]) element-wise; a NaN on either side keeps first[i]. Only the
// entries both vectors have are combined: the rest of first stays, since a failed second
// classification can be shorter than the first.
void max_into(std::vector<float>& first, const std::vector<float>& second);

// first[i] = (first[i] + second[i]) * 0.5 over the entries both vectors have; the rest of first
// stays.
void average_into(std::vector<float>& first, const std::vector<float>& second);

// Position of the largest score, the first one on ties; 0 for an empty vector.
int index_of_max(const std::vector<float>& scores);

// The mirror image (left and right exchanged) as a new image with packed rows.
cv::Mat flipped(const cv::Mat& image);
// The same, into into, whose pixels are reused as detach_if_shared says: a decorator that keeps
// one buffer mirrors every frame into it without a frame-sized allocation.
cv::Mat flipped(const cv::Mat& image, cv::Mat& into);

// The upper part of box that the verified top crop keeps, before the crop function widens it:
// 0.9 of the width measured from either side and the upper 0.65 of the height.
Rectangle top_crop_box(const Rectangle& box);

// True when the strongest score belongs to one of the verified classes.
bool top_class_is_verified(const std::vector<float>& scores, const std::vector<int>& verified_classes);

// The widened top crop of the whole image, logging the box change under log_file (each decorator
// twin names its own source file).
FrameImage top_cropped(const FrameImage& image, const char* log_file);

}  // namespace decorator_utils
