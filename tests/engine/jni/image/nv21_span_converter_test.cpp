#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "image/kernels/nv21_kernels.h"
#include "image/nv21_span_converter.h"

namespace {

// A random frame sized exactly (a read past its end fails the address sanitizer build) and its
// whole-frame conversion by the reference kernels.
struct Frame {
  int width, height;
  std::vector<unsigned char> nv21, bgr;
  Frame(int w, int h, std::mt19937& rng) : width(w), height(h), nv21(w * h * 3 / 2), bgr(3 * w * h) {
    std::uniform_int_distribution<int> byte(0, 255);
    for (unsigned char& b : nv21) b = static_cast<unsigned char>(byte(rng));
    kav_arm_neon::detail::nv21_convert_frame(nv21.data(), bgr.data(), w, h,
                                             kav_arm_neon::detail::nv21_single_rows_scalar);
  }
  const unsigned char* row(int r, int c) const { return bgr.data() + 3 * (static_cast<std::size_t>(r) * width + c); }
};

// Spans of a row: whole, single columns at both ends, odd and even starts and ends, short runs in
// and across the single-precision range's end.
std::vector<std::pair<int, int>> spans_of(int w, int single_end) {
  std::vector<std::pair<int, int>> spans = {{0, w}, {0, 1}, {w - 1, w}, {1, w}, {0, w - 1}, {1, 2}, {w / 2, w / 2 + 1}};
  for (int at : {single_end, 16, 32}) {
    for (int before : {1, 2, 3, 17}) {
      for (int after : {1, 2, 3, 17}) {
        const int c0 = at - before;
        const int c1 = at + after;
        if (c0 >= 0 && c1 <= w) spans.push_back({c0, c1});
      }
    }
  }
  return spans;
}

// Frames with no single-precision range (14), one block and a tail (18), odd multiples of 16 with
// tails, and a row longer than the kernels' widest block.
const int kSizes[][2] = {{2, 2}, {14, 4}, {16, 2}, {18, 6}, {50, 4}, {66, 4}, {226, 2}};

TEST(Nv21SpanConverter, AnySpanOfOneRowIsThatRowOfTheWholeFrame) {
  std::mt19937 rng(29);
  for (const auto& size : kSizes) {
    const Frame f(size[0], size[1], rng);
    const Nv21SpanConverter convert(f.nv21.data(), f.width, f.height);
    for (const auto& [c0, c1] : spans_of(f.width, kav_arm_neon::detail::nv21_single_precision_end(f.width))) {
      for (int r = 0; r < f.height; ++r) {
        // Sized exactly: a write past the span fails the address sanitizer build.
        std::vector<unsigned char> out(3 * static_cast<std::size_t>(c1 - c0));
        convert(r, c0, c1, out.data());
        ASSERT_EQ(std::memcmp(out.data(), f.row(r, c0), out.size()), 0)
            << f.width << "x" << f.height << " row " << r << " columns " << c0 << ".." << c1;
      }
    }
  }
}

TEST(Nv21SpanConverter, AnySpanOfAPairIsThoseRowsOfTheWholeFrame) {
  std::mt19937 rng(31);
  for (const auto& size : kSizes) {
    const Frame f(size[0], size[1], rng);
    const Nv21SpanConverter convert(f.nv21.data(), f.width, f.height);
    for (const auto& [c0, c1] : spans_of(f.width, kav_arm_neon::detail::nv21_single_precision_end(f.width))) {
      for (int r = 0; r < f.height; r += 2) {
        std::vector<unsigned char> out0(3 * static_cast<std::size_t>(c1 - c0));
        std::vector<unsigned char> out1(out0.size());
        convert(r, c0, c1, out0.data(), out1.data());
        ASSERT_EQ(std::memcmp(out0.data(), f.row(r, c0), out0.size()), 0)
            << f.width << "x" << f.height << " row " << r << " columns " << c0 << ".." << c1;
        ASSERT_EQ(std::memcmp(out1.data(), f.row(r + 1, c0), out1.size()), 0)
            << f.width << "x" << f.height << " row " << r + 1 << " columns " << c0 << ".." << c1;
      }
    }
  }
}

}  // namespace
