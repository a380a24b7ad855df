#pragma once

#include <opencv2/core.hpp>

#include "image/frame_image.h"

#include "types/Rectangle.h"

// "The box covers at most f of the frame", compared in double with the product formed as
// (columns x f) x rows, so that the boundary cases come out the same on every target.
inline bool box_within_frame_share(const Rectangle& box, const FrameImage& image, double f) {
  return (static_cast<double>(image.cols) * f) * static_cast<double>(image.rows) >= static_cast<double>(box.Area());
}

// Strictly larger than f of the frame.
inline bool box_exceeds_frame_share(const Rectangle& box, const FrameImage& image, double f) {
  return static_cast<double>(box.Area()) > (static_cast<double>(image.cols) * f) * static_cast<double>(image.rows);
}
