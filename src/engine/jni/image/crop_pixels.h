#pragma once

#include <opencv2/core.hpp>

// The pixels of an upright crop, read a row at a time where they are needed instead of being
// converted and copied whole: a network input reads only two source rows and columns per pixel.
class CropPixels {
 public:
  virtual ~CropPixels() = default;
  // Empty when there is nothing to read.
  virtual cv::Size size() const = 0;
  // The 8-bit B, G, R of row y at columns[0 .. count), packed into bgr (3 * count bytes); every
  // column and y inside size().
  virtual void row(int y, const int* columns, int count, unsigned char* bgr) const = 0;
};
