#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include <opencv2/core.hpp>

#include "image/tap_rows.h"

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
  // The pixels of rows[0 .. row_count) (ascending) at columns[0 .. column_count), row after row
  // into bgr (3 * column_count bytes a row). A source that converts whole runs of pixels at a time
  // reads each of its rows once here.
  virtual void grid(const int* rows, int row_count, const int* columns, int column_count, unsigned char* bgr) const {
    const std::ptrdiff_t stride = 3 * static_cast<std::ptrdiff_t>(column_count);
    for (int i = 0; i < row_count; ++i) row(rows[i], columns, column_count, bgr + i * stride);
  }
  // The horizontal pass of a bilinear resize (resize_taps.h) straight from the source: for each of
  // rows[0 .. row_count) (ascending) and each destination column d < count, the pixels at columns
  // first[d] and second[d] (neighbours, or one column twice) weighted by weights[d] (w0 | w1 <<
  // 16), as 3 * count sums a row, handed to out row by row. False, with nothing handed, where the
  // source has no quicker way than grid() followed by the pass over its bytes.
  virtual bool tap_sums(const int* /*rows*/, int /*row_count*/, const int* /*first*/, const int* /*second*/,
                        const std::int32_t* /*weights*/, int /*count*/, TapRows& /*out*/) const {
    return false;
  }
  // All of the pixels as a new 8-bit BGR image, for the readers that need them all.
  virtual cv::Mat pixels() const {
    const cv::Size s = size();
    cv::Mat image(s, CV_8UC3);
    std::vector<int> columns(static_cast<std::size_t>(s.width));
    for (int c = 0; c < s.width; ++c) columns[static_cast<std::size_t>(c)] = c;
    for (int r = 0; r < s.height; ++r) row(r, columns.data(), s.width, image.ptr(r));
    return image;
  }
};
