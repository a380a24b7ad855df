#include <gtest/gtest.h>

#include <random>
#include <vector>

#include <opencv2/core.hpp>

#include "forced_paths.h"
#include "image/bgr_mirror.h"
#include "image/kernels/bgr_mirror_kernels.h"
#include "image/kernels/kernel_paths.h"

namespace {

// Every width from 1 to 130 (the vector steps, 16 and 21 pixels, and the ends after them) and a
// camera crop's, against cv::flip, on buffers of exactly the row's size.
TEST(BgrMirror, SameBytesAsCvFlipAtEveryWidth) {
  std::mt19937 rng(3);
  std::uniform_int_distribution<int> byte(0, 255);
  std::vector<int> widths;
  for (int w = 1; w <= 130; ++w) widths.push_back(w);
  widths.push_back(1440);
  for (int w : widths) {
    std::vector<unsigned char> src(3 * static_cast<std::size_t>(w));
    for (unsigned char& b : src) b = static_cast<unsigned char>(byte(rng));
    std::vector<unsigned char> dst(src.size());
    mirror_bgr_pixels(src.data(), dst.data(), w);
    cv::Mat want;
    cv::flip(cv::Mat(1, w, CV_8UC3, src.data()), want, 1);
    EXPECT_EQ(dst, std::vector<unsigned char>(want.data, want.data + src.size())) << "width " << w;
  }
}

TEST(BgrMirror, ImagesAndViewsAsCvFlip) {
  cv::Mat parent(40, 70, CV_8UC3);
  cv::randu(parent, 0, 256);
  for (const cv::Mat& src : {parent, parent(cv::Rect(5, 3, 43, 20))}) {
    cv::Mat got;
    mirror_bgr(src, got);
    cv::Mat want;
    cv::flip(src, want, 1);
    ASSERT_EQ(got.size(), want.size());
    EXPECT_EQ(cv::norm(got, want, cv::NORM_INF), 0.0);
  }
  // Other pixel types take cv::flip itself.
  cv::Mat gray(9, 13, CV_8UC1);
  cv::randu(gray, 0, 256);
  cv::Mat got;
  mirror_bgr(gray, got);
  cv::Mat want;
  cv::flip(gray, want, 1);
  EXPECT_EQ(cv::norm(got, want, cv::NORM_INF), 0.0);
}

TEST(BgrMirrorPaths, ReferenceFirstAndTheFastestLast) {
  forced_paths::expect_reference_first_and_fastest_last(kav_kernels::mirror_paths(),
                                                        kav_kernels::mirror_fastest_path());
}

// The reference itself against the definition, pixel by pixel.
TEST(BgrMirrorPaths, ScalarReferenceReversesThePixels) {
  std::mt19937 rng(5);
  std::uniform_int_distribution<int> byte(0, 255);
  for (int w = 0; w <= 40; ++w) {
    std::vector<unsigned char> src(3 * static_cast<std::size_t>(w));
    for (unsigned char& b : src) b = static_cast<unsigned char>(byte(rng));
    std::vector<unsigned char> dst(src.size());
    kav_kernels::mirror_pixels_scalar(src.data(), dst.data(), w);
    for (int i = 0; i < w; ++i) {
      for (int c = 0; c < 3; ++c) {
        ASSERT_EQ(dst[3 * i + c], src[3 * (w - 1 - i) + c]) << "width " << w << " pixel " << i;
      }
    }
  }
}

class BgrMirrorPath : public ::testing::TestWithParam<const char*> {};

// Each path forced, against the reference, on buffers of exactly the row's size (the address
// sanitizer build catches a byte read or written outside) at every width around the vector steps.
TEST_P(BgrMirrorPath, SameBytesAsTheScalarReference) {
  FORCE_PATH_OR_SKIP(path, kav_kernels::mirror_paths(), GetParam());
  std::mt19937 rng(9);
  std::uniform_int_distribution<int> byte(0, 255);
  std::vector<int> widths;
  for (int w = 0; w <= 200; ++w) widths.push_back(w);
  for (int w : {1439, 1440, 1441, 4000}) widths.push_back(w);
  for (int w : widths) {
    const std::size_t bytes = 3 * static_cast<std::size_t>(w);
    std::vector<unsigned char> src(bytes);
    for (unsigned char& b : src) b = static_cast<unsigned char>(byte(rng));
    std::vector<unsigned char> want(bytes);
    kav_kernels::mirror_pixels_scalar(src.data(), want.data(), w);
    std::vector<unsigned char> got(bytes, 0xA5);
    path->mirror(src.data(), got.data(), w);
    EXPECT_EQ(got, want) << path->name << " width " << w;
  }
}

#if defined(__x86_64__) || defined(__i386__)
INSTANTIATE_TEST_SUITE_P(Forced, BgrMirrorPath, ::testing::Values("avx2", "avx512"), forced_paths::IsaName());
#elif defined(__aarch64__)
INSTANTIATE_TEST_SUITE_P(Forced, BgrMirrorPath, ::testing::Values("neon"), forced_paths::IsaName());
#endif

}  // namespace
