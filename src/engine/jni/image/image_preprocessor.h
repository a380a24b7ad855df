#pragma once

#include <opencv2/core.hpp>

#include "image/frame_image.h"
#include "types/Rectangle.h"

class RegionResizer;

namespace kavora {

// The network input: the expanded box (left, top, right, bottom) of the packed height x width BGR
// buffer, resized bilinearly to target_width x target_height and widened to 32-bit float BGR
// (0..255, unscaled) in out. Returns out. OpenCV's errors (a box outside the frame) propagate.
cv::Mat cropResizeBGR(char* buffer, int width, int height, int left, int top, int right, int bottom, int target_width,
                      int target_height, cv::Mat& out);

// The same for the box of a frame image (width and height are its own), resized straight from its
// source by resizer. A box whose expansion leaves the image throws as OpenCV does.
cv::Mat cropResizeBGR(const FrameImage& image, int left, int top, int right, int bottom, int target_width,
                      int target_height, RegionResizer& resizer, cv::Mat& out);

// The expanded box of box cut out of image as a deep copy.
cv::Mat get_cropped_image(cv::Mat image, Rectangle box);

}  // namespace kavora
