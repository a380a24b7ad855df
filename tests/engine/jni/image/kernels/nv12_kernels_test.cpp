#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include "engine/jni/image/forced_paths.h"
#include "image/kernels/kernel_paths.h"
#include "image/kernels/nv12_kernels.h"
#include "image/nv12_span_converter.h"
#include "support/mat_difference.h"

namespace {

using kav_kernels::Nv12RowPairFn;

// An NV12 frame (height * 3 / 2 rows of width bytes) of random bytes, a sixteenth of them 0 or 255
// so that both clamps and the luma floor are reached often.
cv::Mat random_nv12(int width, int height, std::uint64_t seed) {
  cv::Mat frame(height + height / 2, width, CV_8UC1);
  cv::RNG rng(seed);
  rng.fill(frame, cv::RNG::UNIFORM, 0, 256);
  for (int r = 0; r < frame.rows; ++r) {
    unsigned char* p = frame.ptr<unsigned char>(r);
    for (int c = 0; c < width; ++c) {
      const unsigned pick = rng.uniform(0, 32);
      if (pick == 0) p[c] = 0;
      if (pick == 1) p[c] = 255;
    }
  }
  return frame;
}

// Every (U, V) pair once, U along a chroma row and V down the frame, with the luma running through
// all 256 values at a different phase on every row.
cv::Mat every_chroma_pair() {
  const int width = 512;
  const int height = 512;
  cv::Mat frame(height + height / 2, width, CV_8UC1);
  for (int r = 0; r < height; ++r) {
    for (int c = 0; c < width; ++c) frame.at<unsigned char>(r, c) = static_cast<unsigned char>((c + 37 * r) & 255);
  }
  for (int r = 0; r < height / 2; ++r) {
    for (int c = 0; c < width; c += 2) {
      frame.at<unsigned char>(height + r, c) = static_cast<unsigned char>(c / 2);
      frame.at<unsigned char>(height + r, c + 1) = static_cast<unsigned char>(r);
    }
  }
  return frame;
}

// A whole frame converted by one path, a row pair at a time.
cv::Mat convert_frame(const cv::Mat& nv12, Nv12RowPairFn rows) {
  const int width = nv12.cols;
  const int height = nv12.rows * 2 / 3;
  cv::Mat bgr(height, width, CV_8UC3);
  for (int r = 0; r < height; r += 2) {
    rows(nv12.ptr<unsigned char>(r), nv12.ptr<unsigned char>(r + 1), nv12.ptr<unsigned char>(height + r / 2),
         bgr.ptr<unsigned char>(r), bgr.ptr<unsigned char>(r + 1), 0, width);
  }
  return bgr;
}

cv::Mat opencv_bgr(const cv::Mat& nv12) {
  cv::Mat bgr;
  cv::cvtColor(nv12, bgr, cv::COLOR_YUV2BGR_NV12);
  return bgr;
}

TEST(Nv12Paths, ReferenceFirstAndTheFastestLast) {
  forced_paths::expect_reference_first_and_fastest_last(kav_kernels::nv12_paths(), kav_kernels::nv12_fastest_path());
}

// The reference against OpenCV's conversion of whole frames: every chroma pair, and random frames
// of every even width to 70 and of camera widths.
TEST(Nv12Paths, ScalarReferenceGivesOpenCvsBytes) {
  const cv::Mat every = every_chroma_pair();
  EXPECT_EQ(sd_test::first_difference(convert_frame(every, kav_kernels::nv12_rows_scalar), opencv_bgr(every)), "")
      << "every chroma pair";
  struct Size {
    int width, height;
  };
  std::vector<Size> sizes;
  for (int w = 2; w <= 70; w += 2) sizes.push_back({w, 6});
  for (Size s : {Size{1920, 16}, Size{4000, 8}, Size{4002, 4}, Size{3 * 64 + 2, 10}}) sizes.push_back(s);
  for (const Size& s : sizes) {
    const cv::Mat frame = random_nv12(s.width, s.height, static_cast<std::uint64_t>(s.width) * 7 + s.height);
    EXPECT_EQ(sd_test::first_difference(convert_frame(frame, kav_kernels::nv12_rows_scalar), opencv_bgr(frame)), "")
        << s.width << "x" << s.height;
  }
}

class Nv12Path : public ::testing::TestWithParam<const char*> {};

constexpr std::size_t kGuardBytes = 64;

// Each vector path against the reference at every even length around the block sizes and at
// camera widths, from column 0 and from later even columns. The inputs end with the last column
// (the address sanitizer build catches a byte read past it); the outputs have guard bytes before
// the first column and after the last, which must stay as they were.
TEST_P(Nv12Path, SameBytesAsTheScalarReference) {
  FORCE_PATH_OR_SKIP(path, kav_kernels::nv12_paths(), GetParam());
  const cv::Mat every = every_chroma_pair();
  EXPECT_EQ(
      sd_test::first_difference(convert_frame(every, path->rows), convert_frame(every, kav_kernels::nv12_rows_scalar)),
      "")
      << path->name << ", every chroma pair";
  std::vector<int> lengths;
  for (int n = 2; n <= 200; n += 2) lengths.push_back(n);
  for (int n : {1920, 4000, 4002}) lengths.push_back(n);
  for (int n : lengths) {
    for (int begin : {0, 2, 30}) {
      const int end = begin + n;
      const cv::Mat in = random_nv12(end, 2, static_cast<std::uint64_t>(n) * 3 + begin);  // two luma rows, one chroma
      std::vector<unsigned char> y0(in.ptr<unsigned char>(0), in.ptr<unsigned char>(0) + end);
      std::vector<unsigned char> y1(in.ptr<unsigned char>(1), in.ptr<unsigned char>(1) + end);
      std::vector<unsigned char> uv(in.ptr<unsigned char>(2), in.ptr<unsigned char>(2) + end);
      const std::size_t bytes = 3 * static_cast<std::size_t>(end) + kGuardBytes;
      std::vector<unsigned char> want0(bytes, 0xA5);
      std::vector<unsigned char> want1(bytes, 0x5A);
      std::vector<unsigned char> got0(want0);
      std::vector<unsigned char> got1(want1);
      kav_kernels::nv12_rows_scalar(y0.data(), y1.data(), uv.data(), want0.data(), want1.data(), begin, end);
      path->rows(y0.data(), y1.data(), uv.data(), got0.data(), got1.data(), begin, end);
      EXPECT_EQ(got0, want0) << path->name << ", first row, columns " << begin << " to " << end;
      EXPECT_EQ(got1, want1) << path->name << ", second row, columns " << begin << " to " << end;
    }
  }
}

#if defined(__x86_64__) || defined(__i386__)
INSTANTIATE_TEST_SUITE_P(Forced, Nv12Path, ::testing::Values("avx2", "avx512"), forced_paths::IsaName());
#elif defined(__aarch64__)
INSTANTIATE_TEST_SUITE_P(Forced, Nv12Path, ::testing::Values("neon"), forced_paths::IsaName());
#endif

// The two forms of the span converter against OpenCV's conversion of the whole frame.
class Nv12SpanConverterTest : public ::testing::Test {
 protected:
  static constexpr int kWidth = 198;  // past three 64-column blocks, and not a multiple of any block
  static constexpr int kHeight = 10;

  Nv12SpanConverterTest() : frame_(random_nv12(kWidth, kHeight, 99)), whole_(opencv_bgr(frame_)) {}

  const unsigned char* want(int row, int column) const { return whole_.ptr<unsigned char>(row) + 3 * column; }

  cv::Mat frame_;
  cv::Mat whole_;
};

// Spans with every combination of odd and even ends, down to one pixel, each into outputs of
// exactly its size.
TEST_F(Nv12SpanConverterTest, SpansGiveTheWholeFramesBytes) {
  const Nv12SpanConverter convert(frame_.ptr<unsigned char>(0), kWidth, kHeight);
  struct Span {
    int c0, c1;
  };
  const Span spans[] = {{0, kWidth}, {1, kWidth}, {0, kWidth - 1}, {1, kWidth - 1}, {5, 6},   {6, 7},
                        {7, 9},      {4, 6},      {3, 101},        {64, 130},       {2, 197}, {0, 2}};
  for (int row = 0; row < kHeight; row += 2) {
    for (const Span& s : spans) {
      const std::size_t bytes = 3 * static_cast<std::size_t>(s.c1 - s.c0);
      std::vector<unsigned char> out0(bytes);
      std::vector<unsigned char> out1(bytes);
      convert(row, s.c0, s.c1, out0.data(), out1.data());
      const std::vector<unsigned char> want0(want(row, s.c0), want(row, s.c1));
      const std::vector<unsigned char> want1(want(row + 1, s.c0), want(row + 1, s.c1));
      EXPECT_EQ(out0, want0) << "row " << row << ", columns " << s.c0 << " to " << s.c1;
      EXPECT_EQ(out1, want1) << "row " << row + 1 << ", columns " << s.c0 << " to " << s.c1;
    }
  }
}

// Chosen columns, unordered and repeated, sharing pairs or not, into rows of exactly capacity()
// pixels; a new selection replaces the old one.
TEST_F(Nv12SpanConverterTest, SelectedColumnsGiveTheWholeFramesBytes) {
  Nv12SpanConverter convert(frame_.ptr<unsigned char>(0), kWidth, kHeight);
  const std::vector<std::vector<std::ptrdiff_t>> selections = {
      {197, 0, 5, 4, 5, 100, 63, 64, 196, 1},
      {7},
      {},
  };
  const int expected_capacity[] = {2 * 6, 2, 0};  // pairs 0, 4, 62, 64, 100, 196; 6; none
  for (std::size_t s = 0; s < selections.size(); ++s) {
    const std::vector<std::ptrdiff_t>& columns = selections[s];
    convert.select(columns.data(), static_cast<int>(columns.size()));
    ASSERT_EQ(convert.capacity(), expected_capacity[s]);
    const std::size_t bytes = 3 * static_cast<std::size_t>(convert.capacity());
    for (int row = 0; row < kHeight; row += 2) {
      std::vector<unsigned char> out0(bytes);
      std::vector<unsigned char> out1(bytes);
      convert(row, out0.data(), out1.data());
      for (std::size_t i = 0; i < columns.size(); ++i) {
        const int at = convert.index(static_cast<int>(i));
        ASSERT_GE(at, 0);
        ASSERT_LT(at, convert.capacity());
        const int column = static_cast<int>(columns[i]);
        const std::string where = "selection " + std::to_string(s) + ", column " + std::to_string(column);
        const std::ptrdiff_t o = 3 * static_cast<std::ptrdiff_t>(at);
        EXPECT_EQ(std::vector<unsigned char>(out0.begin() + o, out0.begin() + o + 3),
                  std::vector<unsigned char>(want(row, column), want(row, column) + 3))
            << where << ", row " << row;
        EXPECT_EQ(std::vector<unsigned char>(out1.begin() + o, out1.begin() + o + 3),
                  std::vector<unsigned char>(want(row + 1, column), want(row + 1, column) + 3))
            << where << ", row " << row + 1;
      }
    }
  }
}

}  // namespace
