#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "image/kernels/nv12_kernels.h"
#include "image/kernels/nv21_kernels.h"
#include "image/nv12_span_converter.h"
#include "image/nv21_span_converter.h"
#include "image/pair_cache.h"

namespace {

struct Ask {
  int even_row;
  int from, to;
};

// Requests as a frame's inputs make them, on two frames in the same storage (the second starts from
// nothing converted): the cache covers pairs 1 .. 3 (camera rows 2 .. 7) over columns 3 .. 48 of a
// frame 50 wide, so its kept columns start on an odd column and end on an even one before the
// frame's last; asks widen a pair to the left, to the right, across a gap, and not at all. After
// each ask, both rows of every pair asked for so far hold the whole frame's bytes over every column
// asked of it (ends rounded out to whole chroma pairs may hold more), and nothing was written over
// the pairs of other rows.
template <typename Converter, typename Whole>
void check_asks(const Whole& convert_whole, unsigned seed) {
  constexpr int kW = 50;
  constexpr int kH = 8;
  constexpr int kFirstColumn = 3;
  constexpr int kSpan = kW - 1 - kFirstColumn;
  const Ask asks[] = {
      {2, 10, 21}, {2, 5, 30}, {2, 41, 49}, {2, 3, 4}, {4, 20, 21}, {4, 3, 49}, {6, 47, 49}, {6, 31, 40}, {6, 31, 40},
  };
  std::mt19937 rng(seed);
  std::uniform_int_distribution<int> byte(0, 255);
  PairCache cache;
  for (int frame_number = 0; frame_number < 2; ++frame_number) {
    std::vector<unsigned char> frame(kW * kH * 3 / 2);
    for (unsigned char& b : frame) b = static_cast<unsigned char>(byte(rng));
    std::vector<unsigned char> whole(3 * kW * kH);
    convert_whole(frame.data(), whole.data(), kW, kH);
    const Converter convert(frame.data(), kW, kH);
    cache.start(1, 3, kFirstColumn, kSpan);
    std::vector<std::vector<bool>> held(kH, std::vector<bool>(kW, false));
    const unsigned char* pairs[kH] = {};
    for (const Ask& a : asks) {
      pairs[a.even_row] = cache.pair(a.even_row, a.from, a.to, convert);
      for (int which = 0; which < 2; ++which) {
        for (int c = a.from; c < a.to; ++c) held[static_cast<std::size_t>(a.even_row + which)][c] = true;
      }
      for (int r = 2; r < kH; ++r) {
        const unsigned char* pair = pairs[r & ~1];
        for (int c = kFirstColumn; c < kFirstColumn + kSpan; ++c) {
          if (!held[static_cast<std::size_t>(r)][c]) continue;
          const unsigned char* got = pair + (r & 1) * 3 * kSpan + 3 * (c - kFirstColumn);
          ASSERT_EQ(std::memcmp(got, whole.data() + 3 * (r * kW + c), 3), 0)
              << "frame " << frame_number << " after asking pair " << a.even_row << " over " << a.from << ".." << a.to
              << ": row " << r << " column " << c;
        }
      }
    }
  }
}

// NV21: 48 columns in the single-precision range, the last 2 past it.
TEST(PairCache, Nv21PairsHoldTheWholeFramesBytesOverTheColumnsAsked) {
  check_asks<Nv21SpanConverter>(
      [](const unsigned char* frame, unsigned char* bgr, int w, int h) {
        kav_arm_neon::detail::nv21_convert_frame(frame, bgr, w, h, kav_arm_neon::detail::nv21_single_rows_scalar);
      },
      37);
}

TEST(PairCache, Nv12PairsHoldTheWholeFramesBytesOverTheColumnsAsked) {
  check_asks<Nv12SpanConverter>(
      [](const unsigned char* frame, unsigned char* bgr, int w, int h) {
        for (int r = 0; r < h; r += 2) {
          const unsigned char* y0 = frame + r * w;
          kav_kernels::nv12_rows_scalar(y0, y0 + w, frame + w * h + (r / 2) * w, bgr + 3 * r * w, bgr + 3 * (r + 1) * w,
                                        0, w);
        }
      },
      41);
}

}  // namespace
