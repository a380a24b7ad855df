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

// Requests as a frame's inputs make them: single rows of pairs, then both rows over other columns,
// the other row alone, narrower and wider spans. After each, every row asked for so far holds the
// whole frame's bytes over every column asked for it so far.
TEST(PairCache, RowsAskedSinglyOrInPairsHoldTheWholeFramesBytes) {
  constexpr int kW = 50;  // 48 columns in the single-precision range, 2 past it
  constexpr int kH = 8;
  std::mt19937 rng(37);
  std::uniform_int_distribution<int> byte(0, 255);
  // The cache covers pairs 1 .. 3 (camera rows 2 .. 7) over columns 3 .. 49.
  constexpr int kFirstColumn = 3;
  constexpr int kSpan = kW - kFirstColumn;
  struct Ask {
    int even_row;
    PairCache::Rows rows;
    int from, to;
  };
  const Ask asks[] = {
      {2, PairCache::kSecond, 10, 20}, {2, PairCache::kBoth, 5, 30},  {2, PairCache::kFirst, 40, 50},
      {2, PairCache::kBoth, 3, 50},    {4, PairCache::kFirst, 3, 50}, {4, PairCache::kBoth, 20, 21},
      {6, PairCache::kBoth, 30, 40},   {6, PairCache::kBoth, 10, 12}, {6, PairCache::kSecond, 47, 49},
  };
  PairCache cache;
  for (int frame_number = 0; frame_number < 2; ++frame_number) {
    // A second frame (other bytes) starts from nothing converted, in the same storage.
    std::vector<unsigned char> frame(kW * kH * 3 / 2);
    for (unsigned char& b : frame) b = static_cast<unsigned char>(byte(rng));
    std::vector<unsigned char> whole(3 * kW * kH);
    kav_arm_neon::detail::nv21_convert_frame(frame.data(), whole.data(), kW, kH,
                                             kav_arm_neon::detail::nv21_single_rows_scalar);
    const Nv21SpanConverter convert(frame.data(), kW, kH);
    cache.start(1, 3, kFirstColumn, kSpan);
    std::vector<std::vector<bool>> held(kH, std::vector<bool>(kW, false));
    for (const Ask& a : asks) {
      const unsigned char* pair = cache.pair(a.even_row, a.rows, a.from, a.to, convert);
      for (int which = 0; which < 2; ++which) {
        if ((a.rows & (1u << which)) == 0) continue;
        for (int c = a.from; c < a.to; ++c) held[static_cast<std::size_t>(a.even_row + which)][c] = true;
      }
      for (int which = 0; which < 2; ++which) {
        const int r = a.even_row + which;
        for (int c = kFirstColumn; c < kW; ++c) {
          if (!held[static_cast<std::size_t>(r)][c]) continue;
          const unsigned char* got = pair + which * 3 * kSpan + 3 * (c - kFirstColumn);
          ASSERT_EQ(std::memcmp(got, whole.data() + 3 * (r * kW + c), 3), 0)
              << "frame " << frame_number << " after asking rows " << a.rows << " of " << a.even_row << " over "
              << a.from << ".." << a.to << ": row " << r << " column " << c;
        }
      }
    }
  }
}

// NV12 pairs are kept whole: a reader of one row (here every ask) gets both rows of its pair over
// the columns asked, ends rounded out to whole chroma pairs inside the kept columns, which start on
// an odd column (3) and end on an even one (48, one before the frame's last). Asks widen a pair to the left, to the
// right, across a gap, and not at all; after each, every pair asked for so far holds the whole frame's bytes over every
// column asked of it, and nothing was written over the pairs of other rows.
TEST(PairCache, Nv12PairsHoldTheWholeFramesBytesOverTheColumnsAsked) {
  constexpr int kW = 50;
  constexpr int kH = 8;
  constexpr int kFirstColumn = 3;
  constexpr int kSpan = kW - 1 - kFirstColumn;
  std::mt19937 rng(41);
  std::uniform_int_distribution<int> byte(0, 255);
  struct Ask {
    int even_row;
    int from, to;
  };
  const Ask asks[] = {
      {2, 10, 21}, {2, 5, 30}, {2, 41, 49}, {2, 3, 4}, {4, 20, 21}, {4, 3, 49}, {6, 47, 49}, {6, 31, 40}, {6, 31, 40},
  };
  PairCache cache;
  for (int frame_number = 0; frame_number < 2; ++frame_number) {
    std::vector<unsigned char> frame(kW * kH * 3 / 2);
    for (unsigned char& b : frame) b = static_cast<unsigned char>(byte(rng));
    std::vector<unsigned char> whole(3 * kW * kH);
    for (int r = 0; r < kH; r += 2) {
      const unsigned char* y0 = frame.data() + r * kW;
      kav_kernels::nv12_rows_scalar(y0, y0 + kW, frame.data() + kW * kH + (r / 2) * kW, whole.data() + 3 * r * kW,
                                    whole.data() + 3 * (r + 1) * kW, 0, kW);
    }
    const Nv12SpanConverter convert(frame.data(), kW, kH);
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

}  // namespace
