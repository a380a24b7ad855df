#pragma once

#include <opencv2/core.hpp>

#include <cstddef>
#include <vector>

// Converts spans of an NV12 frame's row pairs to BGR by OpenCV's own conversion, fed only the span's
// luma and chroma: each pixel depends on its luma and its chroma pair alone, so any span gives the
// bytes of converting the whole frame. The frame (width x height, both even) must outlive this; one
// call at a time.
class Nv12SpanConverter {
 public:
  Nv12SpanConverter(const unsigned char* nv12, int width, int height);

  // The row pair (row, row + 1), row even, over the camera columns [c0, c1) into out0 and out1,
  // which hold column c0 at their first pixel.
  void operator()(std::ptrdiff_t row, int c0, int c1, unsigned char* out0, unsigned char* out1) const;

 private:
  const unsigned char* luma_;
  const unsigned char* chroma_;
  std::ptrdiff_t width_;
  // The span's two luma rows and its chroma row, and their conversion: kept from pair to pair.
  mutable std::vector<unsigned char> yuv_;
  mutable cv::Mat bgr_;
};
