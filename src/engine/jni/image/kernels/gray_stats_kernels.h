#pragma once

#include <cstdint>
#include <vector>

// The darkness decision's per-pixel work (is_image_dark, image_utils.h) over a run of packed 8-bit
// B, G, R pixels, open to its tests and benchmark: one scalar reference and one variant per
// instruction set, listed as in kernel_paths.h. Every path gives the same counts. Nothing here
// checks its arguments; nothing outside the n pixels is read.
namespace kav_kernels {

// OpenCV's 8-bit gray conversion: weights 0.114, 0.587, 0.299 of B, G, R in 15-bit fixed point,
// the sum rounded by adding half before the shift.
constexpr int kGrayWeightB = 3735;
constexpr int kGrayWeightG = 19235;
constexpr int kGrayWeightR = 9798;
constexpr int kGrayShift = 15;

// The brightest gray value that still counts as dark.
constexpr std::uint32_t kDarkGrayMax = 20;

// Over the pixels' gray values (gray_of_bgr, image_utils.h): how many exceed kDarkGrayMax, and
// their sum. 64-bit, so that a run of any int length of 255s fits.
struct GrayStats {
  std::uint64_t bright;
  std::uint64_t sum;
};

// n >= 0 pixels at bgr (3 * n bytes).
using GrayStatsFn = GrayStats (*)(const unsigned char* bgr, int n);

struct GrayStatsPath {
  const char* name;
  GrayStatsFn stats;
};

GrayStats gray_stats_scalar(const unsigned char* bgr, int n);
#if defined(__x86_64__) || defined(__i386__)
GrayStats gray_stats_avx2(const unsigned char* bgr, int n);
GrayStats gray_stats_avx512(const unsigned char* bgr, int n);
#endif
#if defined(__aarch64__)
GrayStats gray_stats_neon(const unsigned char* bgr, int n);
#endif

// Every path this build and this processor can run: the scalar reference first, the fastest last.
std::vector<GrayStatsPath> gray_stats_paths();

// The path the darkness decision uses: the last of gray_stats_paths(), chosen once.
const GrayStatsPath& gray_stats_fastest_path();

}  // namespace kav_kernels
