#pragma once

#include <opencv2/core.hpp>

#include "image/frame_image.h"
#include "types/Rectangle.h"

// Cuts a region of interest out of image: the box is expanded (margins, aspect ratio at most 2:1),
// fixed to the image bounds and deep-copied into crop. Returns an image sharing crop's pixels, or an
// empty image (crop untouched) when image is empty.
cv::Mat get_expanded_image_crop(const cv::Mat& image, Rectangle box, cv::Mat& crop);

// The same region of a frame image, as a part of it: nothing is copied (the networks resize it
// straight from the frame's source). Empty when the image is empty.
FrameImage get_expanded_image_crop(const FrameImage& image, Rectangle box);
