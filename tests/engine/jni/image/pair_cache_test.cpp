#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "image/kernels/nv21_kernels.h"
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

}  // namespace
