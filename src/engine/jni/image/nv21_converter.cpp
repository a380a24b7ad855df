/*
 * Converts a whole NV21 frame to BGR and can then resize and rotate it. The Mat functions check
 * the frame, prepare the destination buffer and call the raw-pointer conversion, which runs the
 * fastest row kernels over the frame. The kernel table kept here also supplies the span and sparse
 * converters. A refused frame or an OpenCV exception is logged and gives an empty Mat.
 */
#include "image/nv21_converter.h"

#include <cstddef>

#include <opencv2/imgproc.hpp>

#include "image/image_utils.h"
#include "image/kernels/kernel_paths.h"
#include "image/kernels/nv21_kernels.h"
#include "utils/kav_log.h"

namespace kav_arm_neon {
namespace detail {

// Each entry holds a two-row and a one-row kernel of the same instruction set. The last entry is
// taken as the fastest, so order matters.
std::vector<Nv21Path> nv21_paths() {
  return kav_kernels::available_paths<Nv21Path>({
    {"scalar", nv21_single_rows_scalar, nv21_single_row_scalar},
#if defined(__x86_64__) || defined(__i386__)
        {"sse41", nv21_single_rows_sse41, nv21_single_row_sse41}, {"avx2", nv21_single_rows_avx2, nv21_single_row_avx2},
        {"avx512", nv21_single_rows_avx512, nv21_single_row_avx512},
#endif
#if defined(__aarch64__)
        {"neon", nv21_single_rows_neon, nv21_single_row_neon},
#endif
  });
}

const Nv21Path& nv21_fastest_path() {
  static const Nv21Path fastest = nv21_paths().back();
  return fastest;
}

}  // namespace detail

int ics_fconvert_nv21torgb_neon(unsigned char* src, unsigned char* dst, int width, int height) {
  // Tested before the pointers, so an empty frame gives 0 even when a pointer is null.
  if (height < 1 || width < 1) return 0;
  std::size_t bytes = 0;
  if (src == nullptr || dst == nullptr || !frame_byte_count(width, height, iudl::ImageFormat::NV21, bytes)) {
    return -1;
  }
  detail::nv21_convert_frame(src, dst, width, height, detail::nv21_fastest_path().single_rows);
  return 0;
}

cv::Mat nv21_convert_resize_rotate(char* buffer, int width, int height, int out_width, int out_height, int rotation) {
  cv::Mat dst;
  return nv21_convert_resize_rotate(buffer, width, height, out_width, out_height, rotation, dst);
}

cv::Mat nv21_convert_resize_rotate(char* buffer, int width, int height, int out_width, int out_height, int rotation,
                                   cv::Mat& dst) {
  if (!is_frame_acceptable(buffer, width, height, iudl::ImageFormat::NV21) || out_width <= 0 || out_height <= 0) {
    KAV_LOG("QK Debug: NV21 frame refused: buffer %s, width %d, height %d, output %d x %d",
            buffer == nullptr ? "null" : "set", width, height, out_width, out_height);
    return cv::Mat();
  }
  try {
    // Must come before create, which keeps a buffer of matching size and type and would let the
    // new frame overwrite pixels another Mat still shows.
    detach_if_shared(dst);
    dst.create(height, width, CV_8UC3);
    cv::Mat image = dst;
    ics_fconvert_nv21torgb_neon(reinterpret_cast<unsigned char*>(buffer), image.data, width, height);
    // The output size applies before the turn: 640 x 480 with rotation 90 comes back as 480 x 640.
    // Only the header image is reassigned, so dst keeps the frame-sized buffer for the next call;
    // with no resize or turn the result shares dst's pixels.
    if (out_width != width || out_height != height) {
      cv::Mat resized;
      cv::resize(image, resized, cv::Size(out_width, out_height), 0, 0, cv::INTER_LINEAR);
      image = resized;
    }
    if (rotation != 0) image = rotate_image(image, rotation);
    return image;
  } catch (const cv::Exception& e) {
    KAV_LOG("QK Debug: NV21 conversion failed: %s", e.what());
    return cv::Mat();
  }
}

}  // namespace kav_arm_neon
