#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "engine/jni/image/forced_paths.h"
#include "image/kernels/kernel_paths.h"
#include "image/kernels/resize_rows_kernels.h"

namespace {

TEST(ResizeRowsPaths, ReferenceFirstAndTheFastestLast) {
  forced_paths::expect_reference_first_and_fastest_last(kav_kernels::resize_rows_paths(),
                                                        kav_kernels::resize_rows_fastest_path());
}

// The reference against the arithmetic written out, at the extremes of its inputs.
TEST(ResizeRowsPaths, ScalarReferenceKeepsTheFixedPointArithmetic) {
  const unsigned char first[] = {255, 0, 255, 1};
  const unsigned char second[] = {255, 255, 0, 2};
  const std::int32_t weights[] = {1024 | (1024 << 16), 2048, 2048 << 16, 2047 | (1 << 16)};
  std::int32_t sums[4];
  kav_kernels::blend_columns_scalar(first, second, weights, 4, sums);
  EXPECT_EQ(sums[0], 255 * 2048);
  EXPECT_EQ(sums[1], 0);
  EXPECT_EQ(sums[2], 0);
  EXPECT_EQ(sums[3], 2047 + 2);
  // 255 at full weight stays 255; 119 and 41 weighted 1879 and 169 give 112 in the 16-bit form
  // (the 22-bit form would round to 113).
  const std::int32_t a[] = {255 * 2048, 119 * 2048, 0};
  const std::int32_t b[] = {0, 41 * 2048, 0};
  unsigned char out[3];
  kav_kernels::blend_rows_scalar(a, b, 2048, 0, 3, out);
  EXPECT_EQ(out[0], 255);
  EXPECT_EQ(out[2], 0);
  kav_kernels::blend_rows_scalar(a, b, 1879, 169, 3, out);
  EXPECT_EQ(out[1], 112);
  // From a row of pixels: the pixel at each offset and the one after it, channel by channel.
  const unsigned char row[] = {10, 20, 30, 40, 50, 60, 0, 0, 0, 0, 0};
  const std::int32_t offsets[] = {0, 3};
  const std::int32_t tap_weights[] = {2047 | (1 << 16), 2048};
  std::int32_t tap_sums[6];
  kav_kernels::blend_taps_scalar(row, offsets, tap_weights, 2, tap_sums);
  EXPECT_EQ(tap_sums[0], 10 * 2047 + 40);
  EXPECT_EQ(tap_sums[2], 30 * 2047 + 60);
  EXPECT_EQ(tap_sums[3], 40 * 2048);
  EXPECT_EQ(tap_sums[5], 60 * 2048);
  // Across two rows at one offset: the first row's pixel by w0, the second's (3 bytes on) by w1.
  const unsigned char* upper[] = {row};
  std::int32_t across[3];
  kav_kernels::blend_across_scalar(upper, 3, 0, tap_weights, 1, across);
  EXPECT_EQ(across[0], 10 * 2047 + 40);
  EXPECT_EQ(across[2], 30 * 2047 + 60);
}

class ResizeRowsPath : public ::testing::TestWithParam<const char*> {};

// Each path forced, against the reference, on buffers of exactly their size (the address
// sanitizer build catches a byte read or written outside) at every length around the vector
// steps, with weights and sums over their whole ranges.
TEST_P(ResizeRowsPath, SameValuesAsTheScalarReference) {
  FORCE_PATH_OR_SKIP(path, kav_kernels::resize_rows_paths(), GetParam());
  std::mt19937 rng(11);
  std::uniform_int_distribution<int> byte(0, 255);
  std::uniform_int_distribution<int> weight(0, 2048);
  std::uniform_int_distribution<int> sum(0, 255 * 2048);
  std::vector<int> counts;
  for (int n = 0; n <= 70; ++n) counts.push_back(n);
  for (int n : {672, 900, 4320}) counts.push_back(n);
  for (int n : counts) {
    const std::size_t size = static_cast<std::size_t>(n);
    std::vector<unsigned char> first(size);
    std::vector<unsigned char> second(size);
    std::vector<std::int32_t> weights(size);
    for (std::size_t i = 0; i < size; ++i) {
      first[i] = static_cast<unsigned char>(byte(rng));
      second[i] = static_cast<unsigned char>(byte(rng));
      const int w0 = weight(rng);
      weights[i] = w0 | ((2048 - w0) << 16);
    }
    std::vector<std::int32_t> want(size);
    std::vector<std::int32_t> got(size, -1);
    kav_kernels::blend_columns_scalar(first.data(), second.data(), weights.data(), n, want.data());
    path->columns(first.data(), second.data(), weights.data(), n, got.data());
    EXPECT_EQ(got, want) << path->name << " columns, count " << n;

    std::vector<std::int32_t> a(size);
    std::vector<std::int32_t> b(size);
    for (std::size_t i = 0; i < size; ++i) {
      a[i] = sum(rng);
      b[i] = sum(rng);
    }
    const int w0 = weight(rng);
    const int w1 = 2048 - w0;
    std::vector<unsigned char> want_bytes(size);
    std::vector<unsigned char> got_bytes(size, 0xA5);
    kav_kernels::blend_rows_scalar(a.data(), b.data(), w0, w1, n, want_bytes.data());
    path->rows(a.data(), b.data(), w0, w1, n, got_bytes.data());
    EXPECT_EQ(got_bytes, want_bytes) << path->name << " rows, count " << n;
    std::vector<float> want_floats(size);
    std::vector<float> got_floats(size, -1.0f);
    kav_kernels::blend_rows_float_scalar(a.data(), b.data(), w0, w1, n, want_floats.data());
    path->rows_float(a.data(), b.data(), w0, w1, n, got_floats.data());
    EXPECT_EQ(got_floats, want_floats) << path->name << " rows as floats, count " << n;

    // From a row of pixels at random offsets, the last ones up to the end of what may be read (8
    // bytes from an offset), the sums exactly as long as they are written.
    const std::size_t row_bytes = 3 * size + 24;
    std::vector<unsigned char> row(row_bytes);
    for (unsigned char& v : row) v = static_cast<unsigned char>(byte(rng));
    std::uniform_int_distribution<int> offset(0, static_cast<int>(row_bytes) - 8);
    std::vector<std::int32_t> offsets(size);
    for (std::int32_t& o : offsets) o = offset(rng);
    if (n > 0) offsets.back() = static_cast<std::int32_t>(row_bytes) - 8;
    std::vector<std::int32_t> want_taps(3 * size);
    std::vector<std::int32_t> got_taps(3 * size, -1);
    kav_kernels::blend_taps_scalar(row.data(), offsets.data(), weights.data(), n, want_taps.data());
    path->taps(row.data(), offsets.data(), weights.data(), n, got_taps.data());
    EXPECT_EQ(got_taps, want_taps) << path->name << " taps, count " << n;
    // Two rows at the same offsets: the second a row of its own, exactly sized too.
    std::vector<unsigned char> row1(row_bytes);
    for (unsigned char& v : row1) v = static_cast<unsigned char>(byte(rng));
    std::vector<std::int32_t> want_taps1(3 * size);
    std::vector<std::int32_t> got_taps0(3 * size, -1);
    std::vector<std::int32_t> got_taps1(3 * size, -1);
    kav_kernels::blend_taps_scalar(row1.data(), offsets.data(), weights.data(), n, want_taps1.data());
    path->taps_rows(row.data(), row1.data(), offsets.data(), weights.data(), n, got_taps0.data(), got_taps1.data());
    EXPECT_EQ(got_taps0, want_taps) << path->name << " taps of two rows (first), count " << n;
    EXPECT_EQ(got_taps1, want_taps1) << path->name << " taps of two rows (second), count " << n;

    // Across rows of a turned crop: each destination column's upper row a random one of a few rows
    // lying stride bytes apart (its lower row the next), read at one offset, up to the end of the
    // last row (4 bytes from a pixel, 8 from a pair of pixels).
    constexpr std::ptrdiff_t kStride = 40;
    std::vector<unsigned char> lines(6 * kStride);
    for (unsigned char& v : lines) v = static_cast<unsigned char>(byte(rng));
    std::uniform_int_distribution<int> pick(0, 4);
    std::vector<const unsigned char*> upper(size);
    for (std::size_t i = 0; i < size; ++i) upper[i] = lines.data() + pick(rng) * kStride;
    if (n > 0) upper.back() = lines.data() + 4 * kStride;
    for (std::ptrdiff_t at : {std::ptrdiff_t{0}, std::ptrdiff_t{17}, std::ptrdiff_t{36}}) {
      std::vector<std::int32_t> want_across(3 * size);
      std::vector<std::int32_t> got_across(3 * size, -1);
      kav_kernels::blend_across_scalar(upper.data(), kStride, at, weights.data(), n, want_across.data());
      path->across(upper.data(), kStride, at, weights.data(), n, got_across.data());
      EXPECT_EQ(got_across, want_across) << path->name << " across, count " << n << " at " << at;
    }
    for (std::ptrdiff_t at : {std::ptrdiff_t{0}, std::ptrdiff_t{13}, std::ptrdiff_t{32}}) {
      std::vector<std::int32_t> want_near(3 * size);
      std::vector<std::int32_t> want_far(3 * size);
      std::vector<std::int32_t> got_near(3 * size, -1);
      std::vector<std::int32_t> got_far(3 * size, -1);
      kav_kernels::blend_across_scalar(upper.data(), kStride, at, weights.data(), n, want_near.data());
      kav_kernels::blend_across_scalar(upper.data(), kStride, at + 3, weights.data(), n, want_far.data());
      path->across_pair(upper.data(), kStride, at, weights.data(), n, got_near.data(), got_far.data());
      EXPECT_EQ(got_near, want_near) << path->name << " across pair (near), count " << n << " at " << at;
      EXPECT_EQ(got_far, want_far) << path->name << " across pair (far), count " << n << " at " << at;
    }
  }
}

#if defined(__x86_64__) || defined(__i386__)
INSTANTIATE_TEST_SUITE_P(Forced, ResizeRowsPath, ::testing::Values("avx2"), forced_paths::IsaName());
#elif defined(__aarch64__)
INSTANTIATE_TEST_SUITE_P(Forced, ResizeRowsPath, ::testing::Values("neon"), forced_paths::IsaName());
#endif

}  // namespace
