/*
 * Mirrors pixel rows through the last kernel in the list of available paths, chosen once on first
 * use and kept for later calls.
 */
#include "image/bgr_mirror.h"

#include "image/kernels/bgr_mirror_kernels.h"
#include "image/kernels/kernel_paths.h"

namespace kav_kernels {

std::vector<MirrorPath> mirror_paths() {
  // Order matters: mirror_fastest_path() takes the last entry, so slower kernels must come first.
  return available_paths<MirrorPath>({
    {"scalar", mirror_pixels_scalar},
#if defined(__x86_64__) || defined(__i386__)
        {"avx2", mirror_pixels_avx2}, {"avx512", mirror_pixels_avx512},
#endif
#if defined(__aarch64__)
        {"neon", mirror_pixels_neon},
#endif
  });
}

const MirrorPath& mirror_fastest_path() {
  static const MirrorPath fastest = mirror_paths().back();
  return fastest;
}

}  // namespace kav_kernels

void mirror_bgr_pixels(const unsigned char* src, unsigned char* dst, int n) {
  static const kav_kernels::MirrorFn fastest = kav_kernels::mirror_fastest_path().mirror;
  fastest(src, dst, n);
}

void mirror_bgr(const cv::Mat& src, cv::Mat& dst) {
  // Shared pixels go to cv::flip because the row kernels need separate source and destination.
  if (src.type() != CV_8UC3 || src.data == dst.data) {
    cv::flip(src, dst, 1);
    return;
  }
  dst.create(src.rows, src.cols, CV_8UC3);
  for (int r = 0; r < src.rows; ++r) mirror_bgr_pixels(src.ptr(r), dst.ptr(r), src.cols);
}
