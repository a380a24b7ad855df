#pragma once

#include <cstddef>
#include <cstdint>

#include <opencv2/core.hpp>

#include "image/crop_pixels.h"
#include "image/kernels/gray_stats_kernels.h"
#include "iudl/SceneTypes.h"
#include "types/Rectangle.h"

// Camera buffers, frame checks, rotation, the 4:3 centre crop, box fixing and the darkness test.

// Bytes a width x height frame of the format occupies. False, with bytes left alone, when no such
// frame can be held safely: a side <= 0, an odd side in a YUV layout, or a size too large for the
// image and index types. Formats outside the known four are counted as BGR, as they are converted.
bool frame_byte_count(int width, int height, iudl::ImageFormat format, std::size_t& bytes);

// True when buffer is non-null and (width, height, format) passes frame_byte_count: the frame can be
// converted without reading or writing outside a buffer of that many bytes.
bool is_frame_acceptable(const char* buffer, int width, int height, iudl::ImageFormat format);

// The buffer as a height x width 8-bit BGR image. NV21, NV12 and RGBA are converted into a new
// image; BGR and any unknown format give a header over the caller's buffer (no copy). A frame that
// is_frame_acceptable refuses gives an empty image.
cv::Mat get_bgr_mat_from_buffer(char* buffer, int width, int height, iudl::ImageFormat format);
// The same, converting into converted (reused as detach_if_shared says); BGR stays a header.
cv::Mat get_bgr_mat_from_buffer(char* buffer, int width, int height, iudl::ImageFormat format, cv::Mat& converted);

// 90, 180 and 270 turn the image clockwise by that angle; any other angle returns the image itself.
cv::Mat rotate_image(cv::Mat image, int angle);
// The same, turning into turned (reused as detach_if_shared says); image itself for other angles.
cv::Mat rotate_image(cv::Mat image, int angle, cv::Mat& turned);

// Lets a per-frame buffer be written again: keeps its pixels when this header is their only holder
// (so the next frame of the same size is converted in place, without a frame-sized allocation),
// and lets go of them when anything else still shares them.
void detach_if_shared(cv::Mat& buffer);

// (x, y, width, height) of the largest 4:3 (or 3:4) region, centred across a landscape frame and a
// third of the way down a portrait one; the whole image when it is no longer than 4:3.
cv::Rect get_4_3_center_crop_rect(cv::Mat image);
// The same for an image of that size, which need not exist yet.
cv::Rect get_4_3_center_crop_rect(cv::Size size);

// True when more than 98 % of the gray pixels are at most 20 and the mean gray value is below 20,
// gray as OpenCV's BGR to gray conversion computes it. Stops reading as soon as the answer is
// certain.
bool is_image_dark(cv::Mat image);

// The same decision for crop pixels read a row at a time (a camera buffer's crop converted as it is
// read).
bool is_image_dark(const CropPixels& crop);

// The gray value OpenCV's BGR to gray conversion gives an 8-bit pixel. Inline, as the reference
// kernel of the darkness decision calls it for every pixel.
inline std::uint32_t gray_of_bgr(unsigned char b, unsigned char g, unsigned char r) {
  namespace k = kav_kernels;
  return (static_cast<std::uint32_t>(b) * k::kGrayWeightB + static_cast<std::uint32_t>(g) * k::kGrayWeightG +
          static_cast<std::uint32_t>(r) * k::kGrayWeightR + (1u << (k::kGrayShift - 1))) >>
         k::kGrayShift;
}

// Orders the corners and pulls them inside a width x height image (a zero coordinate stays 0).
void validateBounds(Rectangle& box, int width, int height);

// The crops' common rule: widen the box by 2.5 % a side, grow its short side so that neither side
// exceeds twice the other, then clip right/bottom to the image and negative left/top to 0.
void expand_crop_box(Rectangle& box, int cols, int rows);
