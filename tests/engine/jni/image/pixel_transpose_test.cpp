#include <gtest/gtest.h>

#include <cstddef>
#include <random>
#include <string>
#include <vector>

#include <opencv2/core.hpp>

#include "forced_paths.h"
#include "image/kernels/kernel_paths.h"
#include "image/kernels/pixel_transpose_kernels.h"

namespace {

using kav_kernels::TransposeFn;

// One transpose case: a source of rows x cols pixels in rows of src_stride bytes, followed by the 8
// bytes the kernels may read past a row and nothing more (so that the address sanitizer build
// catches a read beyond), and a destination of cols rows of dst_stride bytes, prefilled so that a
// byte written outside the cols x rows pixels shows.
struct Case {
  int rows, cols;
  bool src_up, dst_up;  // walk that side from its last row backwards, as the quarter turns do
  std::size_t src_stride, dst_stride;
  std::vector<unsigned char> src;

  Case(int r, int c, bool su, bool du, int src_pad, int dst_pad, std::mt19937& rng)
      : rows(r),
        cols(c),
        src_up(su),
        dst_up(du),
        src_stride(3 * static_cast<std::size_t>(c) + src_pad),
        dst_stride(3 * static_cast<std::size_t>(r) + dst_pad),
        src(src_stride * r + 8) {
    std::uniform_int_distribution<int> byte(0, 255);
    for (unsigned char& b : src) b = static_cast<unsigned char>(byte(rng));
  }

  std::vector<unsigned char> run(TransposeFn transpose) const {
    std::vector<unsigned char> dst(dst_stride * cols, 0xA5);
    const std::ptrdiff_t ss = static_cast<std::ptrdiff_t>(src_stride);
    const std::ptrdiff_t ds = static_cast<std::ptrdiff_t>(dst_stride);
    const unsigned char* s = src.data() + (src_up ? (rows - 1) * ss : 0);
    unsigned char* d = dst.data() + (dst_up ? (cols - 1) * ds : 0);
    transpose(s, src_up ? -ss : ss, d, dst_up ? -ds : ds, rows, cols);
    return dst;
  }

  // Source row j and destination row k as the kernel saw them.
  const unsigned char* src_row(int j) const { return src.data() + (src_up ? rows - 1 - j : j) * src_stride; }
  std::size_t dst_row(int k) const { return (dst_up ? cols - 1 - k : k) * dst_stride; }

  std::string describe() const {
    return std::to_string(rows) + " x " + std::to_string(cols) + (src_up ? ", source upwards" : "") +
           (dst_up ? ", destination upwards" : "") + ", strides " + std::to_string(src_stride) + "/" +
           std::to_string(dst_stride);
  }
};

// Every shape up to 40 x 40 (the 16 and 8 blocks and every leftover strip), some larger ones, each
// in the four directions the steps can take, with tight and padded rows.
std::vector<Case> cases() {
  std::mt19937 rng(22);
  std::vector<Case> all;
  std::vector<std::pair<int, int>> shapes;
  for (int r = 1; r <= 40; ++r) {
    for (int c = 1; c <= 40; ++c) shapes.emplace_back(r, c);
  }
  for (const auto& s : {std::make_pair(64, 128), std::make_pair(63, 127), std::make_pair(130, 65),
                        std::make_pair(17, 300), std::make_pair(300, 9)}) {
    shapes.push_back(s);
  }
  int k = 0;
  for (const auto& s : shapes) {
    const bool su = k % 2 == 1;
    const bool du = k / 2 % 2 == 1;
    const int pad = k % 3 == 0 ? 0 : 5;
    all.emplace_back(s.first, s.second, su, du, pad, k % 5 == 0 ? 0 : 7, rng);
    ++k;
  }
  return all;
}

TEST(PixelTransposePaths, ReferenceFirstAndTheFastestLast) {
  forced_paths::expect_reference_first_and_fastest_last(kav_kernels::transpose_paths(),
                                                        kav_kernels::transpose_fastest_path());
}

// The reference itself against the definition, pixel by pixel, and nothing written outside.
TEST(PixelTransposePaths, ScalarReferenceTransposes) {
  for (const Case& c : cases()) {
    const std::vector<unsigned char> dst = c.run(kav_kernels::transpose_pixels_scalar);
    std::vector<unsigned char> want(dst.size(), 0xA5);
    for (int k = 0; k < c.cols; ++k) {
      for (int j = 0; j < c.rows; ++j) {
        for (int b = 0; b < 3; ++b) want[c.dst_row(k) + 3 * j + b] = c.src_row(j)[3 * k + b];
      }
    }
    ASSERT_EQ(dst, want) << c.describe();
  }
}

// A quarter turn by the reference is cv::transpose of the region when both sides walk forwards.
TEST(PixelTransposePaths, ScalarReferenceAgreesWithCvTranspose) {
  cv::Mat src(37, 53, CV_8UC3);
  cv::randu(src, 0, 256);
  cv::Mat padded(src.rows + 1, src.cols, CV_8UC3, cv::Scalar::all(0));  // the 8 bytes the kernel may read
  src.copyTo(padded(cv::Rect(0, 0, src.cols, src.rows)));
  cv::Mat got(src.cols, src.rows, CV_8UC3);
  kav_kernels::transpose_pixels_scalar(padded.data, static_cast<std::ptrdiff_t>(padded.step), got.data,
                                       static_cast<std::ptrdiff_t>(got.step), src.rows, src.cols);
  cv::Mat want;
  cv::transpose(src, want);
  EXPECT_EQ(cv::norm(got, want, cv::NORM_INF), 0.0);
}

class PixelTransposePath : public ::testing::TestWithParam<const char*> {};

TEST_P(PixelTransposePath, SameBytesAsTheScalarReference) {
  FORCE_PATH_OR_SKIP(path, kav_kernels::transpose_paths(), GetParam());
  for (const Case& c : cases()) {
    ASSERT_EQ(c.run(path->transpose), c.run(kav_kernels::transpose_pixels_scalar)) << path->name << " " << c.describe();
  }
}

#if defined(__x86_64__) || defined(__i386__)
INSTANTIATE_TEST_SUITE_P(Forced, PixelTransposePath, ::testing::Values("avx2", "avx512"), forced_paths::IsaName());
#elif defined(__aarch64__)
INSTANTIATE_TEST_SUITE_P(Forced, PixelTransposePath, ::testing::Values("neon"), forced_paths::IsaName());
#endif

}  // namespace
