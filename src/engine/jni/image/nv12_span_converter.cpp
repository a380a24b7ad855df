#include "image/nv12_span_converter.h"

#include <opencv2/imgproc.hpp>

#include <cstring>

Nv12SpanConverter::Nv12SpanConverter(const unsigned char* nv12, int width, int height)
    : luma_(nv12), chroma_(nv12 + static_cast<std::ptrdiff_t>(width) * height), width_(width) {}

void Nv12SpanConverter::operator()(std::ptrdiff_t row, int c0, int c1, unsigned char* out0, unsigned char* out1) const {
  if (c1 <= c0) return;
  // Whole chroma pairs: the span widened to even columns (the frame's width is even).
  const std::ptrdiff_t a = c0 & ~1;
  const std::ptrdiff_t b = (static_cast<std::ptrdiff_t>(c1) + 1) & ~static_cast<std::ptrdiff_t>(1);
  const std::size_t n = static_cast<std::size_t>(b - a);
  yuv_.resize(3 * n);
  std::memcpy(yuv_.data(), luma_ + row * width_ + a, n);
  std::memcpy(yuv_.data() + n, luma_ + (row + 1) * width_ + a, n);
  std::memcpy(yuv_.data() + 2 * n, chroma_ + (row / 2) * width_ + a, n);
  const cv::Mat yuv(3, static_cast<int>(n), CV_8UC1, yuv_.data());
  cv::cvtColor(yuv, bgr_, cv::COLOR_YUV2BGR_NV12);
  const std::size_t bytes = 3 * static_cast<std::size_t>(c1 - c0);
  std::memcpy(out0, bgr_.ptr<unsigned char>(0) + 3 * (c0 - a), bytes);
  std::memcpy(out1, bgr_.ptr<unsigned char>(1) + 3 * (c0 - a), bytes);
}
