#include "image/upright_crop.h"

cv::Mat UprightCrop::pixels() const {
  if (size().empty()) return cv::Mat();
  cv::Rect rect;
  // The cropper only reads the buffer.
  return whole_.crop(const_cast<char*>(buffer_), width_, height_, format_, orientation_, rect);
}
