#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "image/kernels/nv21_kernels.h"
#include "image/nv21_sparse_converter.h"

namespace {

// Random columns of a frame whose rows end in the double-precision tail (1010 = 63 blocks of 16 and
// 2 more), repeats and both members of a chroma pair among them, against the whole frame converted.
TEST(Nv21SparseConverter, SelectedColumnsAreTheWholeFramesPixels) {
  constexpr int kWidth = 1010;
  constexpr int kHeight = 6;
  std::mt19937 rng(11);
  std::uniform_int_distribution<int> byte(0, 255);
  std::vector<unsigned char> frame(kWidth * kHeight * 3 / 2);
  for (unsigned char& b : frame) b = static_cast<unsigned char>(byte(rng));
  std::vector<unsigned char> whole(3 * kWidth * kHeight);
  kav_arm_neon::detail::nv21_convert_frame(frame.data(), whole.data(), kWidth, kHeight,
                                           kav_arm_neon::detail::nv21_single_rows_scalar);

  const std::vector<std::vector<std::ptrdiff_t>> selections = {
      {0},
      {kWidth - 1},
      {1007, 1008, 1009, 3, 2, 2, 500},
      {15, 16, 17, 31, 32},
  };
  std::vector<std::vector<std::ptrdiff_t>> all = selections;
  std::uniform_int_distribution<int> column(0, kWidth - 1);
  for (int n : {1, 7, 33, 200, 1500}) {
    std::vector<std::ptrdiff_t> s(static_cast<std::size_t>(n));
    for (std::ptrdiff_t& c : s) c = column(rng);
    all.push_back(s);
  }
  Nv21SparseConverter convert(frame.data(), kWidth, kHeight);
  for (const std::vector<std::ptrdiff_t>& columns : all) {
    convert.select(columns.data(), static_cast<int>(columns.size()));
    std::vector<unsigned char> out0(3 * static_cast<std::size_t>(convert.capacity()));
    std::vector<unsigned char> out1(out0.size());
    for (std::ptrdiff_t row = 0; row < kHeight; row += 2) {
      convert(row, out0.data(), out1.data());
      // Each row alone, as a reader of only one row of the pair asks for it: the same bytes.
      std::vector<unsigned char> alone0(out0.size());
      std::vector<unsigned char> alone1(out0.size());
      convert(row, alone0.data());
      convert(row + 1, alone1.data());
      for (std::size_t i = 0; i < columns.size(); ++i) {
        const int at = convert.index(static_cast<int>(i));
        ASSERT_GE(at, 0);
        ASSERT_LT(at, convert.capacity());
        for (int r = 0; r < 2; ++r) {
          const unsigned char* got = (r == 0 ? out0 : out1).data() + 3 * at;
          const unsigned char* want = whole.data() + 3 * ((row + r) * kWidth + columns[i]);
          ASSERT_EQ(std::memcmp(got, want, 3), 0)
              << "row " << row + r << " column " << columns[i] << " of " << columns.size();
          ASSERT_EQ(std::memcmp((r == 0 ? alone0 : alone1).data() + 3 * at, want, 3), 0)
              << "row " << row + r << " alone, column " << columns[i] << " of " << columns.size();
        }
      }
    }
  }
}

}  // namespace
