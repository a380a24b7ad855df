#pragma once

#include <opencv2/core.hpp>

// Whole NV21 camera frames to packed BGR. The detector's frames do not come this way: the upright
// cropper converts only the 4:3 crop, straight from the row kernels this converter is built on, so
// this is the whole-frame reference the tests and benchmarks hold those kernels to. The arithmetic
// is fixed operation by operation, so every vectorised path gives the same bytes as the scalar one.
namespace kav_arm_neon {

// Converts a width x height NV21 frame (width * height * 3 / 2 bytes) into dst (width * height * 3
// bytes, B, G, R). Returns 0; nothing is written for height < 1 or width < 1. Returns -1, writing
// nothing, when a pointer is null or a side is odd or too large (such a frame has no valid layout).
int ics_fconvert_nv21torgb_neon(unsigned char* src, unsigned char* dst, int width, int height);

// Converts into a new BGR image, then resizes it bilinearly to out_width x out_height when that
// differs, then turns it clockwise by rotation (90, 180, 270; other values leave it). An empty image
// when the frame is refused or an output side is <= 0.
cv::Mat nv21_convert_resize_rotate(char* buffer, int width, int height, int out_width, int out_height, int rotation);

// The same, converting into dst, whose pixels are reused when it already has the frame's size and
// nothing else shares them: a camera session then converts every frame into one buffer.
cv::Mat nv21_convert_resize_rotate(char* buffer, int width, int height, int out_width, int out_height, int rotation,
                                   cv::Mat& dst);

}  // namespace kav_arm_neon
