#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "engine/jni/image/forced_paths.h"
#include "image/image_utils.h"
#include "image/kernels/gray_stats_kernels.h"
#include "image/kernels/kernel_paths.h"

namespace {

using kav_kernels::GrayStats;

// The counts written out pixel by pixel from the conversion's own gray values.
GrayStats expected(const unsigned char* bgr, int n) {
  GrayStats s{0, 0};
  for (int i = 0; i < n; ++i) {
    const std::uint32_t gray = gray_of_bgr(bgr[3 * i], bgr[3 * i + 1], bgr[3 * i + 2]);
    s.bright += gray > 20 ? 1 : 0;
    s.sum += gray;
  }
  return s;
}

TEST(GrayStatsPaths, ReferenceFirstAndTheFastestLast) {
  forced_paths::expect_reference_first_and_fastest_last(kav_kernels::gray_stats_paths(),
                                                        kav_kernels::gray_stats_fastest_path());
}

// The reference at the extremes and on both sides of the dark limit: gray 20 is dark, 21 is not;
// (0, 0, 68) is gray 20 and (0, 0, 69) gray 21 by the red weight alone.
TEST(GrayStatsPaths, ScalarReferenceCountsAboveTwentyAndSums) {
  const unsigned char pixels[] = {0, 0, 0, 255, 255, 255, 20, 20, 20, 21, 21, 21, 0, 0, 68, 0, 0, 69};
  const GrayStats s = kav_kernels::gray_stats_scalar(pixels, 6);
  EXPECT_EQ(s.bright, 3u);
  EXPECT_EQ(s.sum, 0u + 255 + 20 + 21 + 20 + 21);
  const GrayStats none = kav_kernels::gray_stats_scalar(nullptr, 0);
  EXPECT_EQ(none.bright, 0u);
  EXPECT_EQ(none.sum, 0u);
}

class GrayStatsPath : public ::testing::TestWithParam<const char*> {};

struct Run {
  std::string what;
  std::vector<unsigned char> bytes;
};

// Pixels of one kind: random over the whole range, random around the dark limit, or one colour.
std::vector<unsigned char> pixels_of(int kind, int n, std::mt19937& rng) {
  std::uniform_int_distribution<int> any(0, 255);
  // Grey levels 15 to 26 with a little colour give gray values on both sides of 20.
  std::uniform_int_distribution<int> near(15, 26);
  std::vector<unsigned char> bytes(3 * static_cast<std::size_t>(n));
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    switch (kind) {
      case 0:
        bytes[i] = static_cast<unsigned char>(any(rng));
        break;
      case 1:
        bytes[i] = static_cast<unsigned char>(near(rng));
        break;
      case 2:
        bytes[i] = 0;
        break;
      case 3:
        bytes[i] = 255;
        break;
      case 4:
        bytes[i] = (i / 3) % 2 == 0 ? 20 : 21;
        break;
      default:
        bytes[i] = (i % 3) == 2 ? ((i / 3) % 2 == 0 ? 68 : 69) : 0;
        break;
    }
  }
  return bytes;
}
constexpr int kKinds = 6;
const char* const kKindNames[kKinds] = {"random", "near 20", "all 0", "all 255", "gray 20 and 21", "red 68 and 69"};

// Each path forced, against the pixel-by-pixel counts, at every length up to 100 around the
// vector steps and a few long ones, from starts at every byte offset: the run ends at the end of
// its buffer, so the address sanitizer build catches any byte read past it.
TEST_P(GrayStatsPath, SameCountsAsTheReference) {
  FORCE_PATH_OR_SKIP(path, kav_kernels::gray_stats_paths(), GetParam());
  std::mt19937 rng(23);
  std::vector<int> lengths;
  for (int n = 0; n <= 100; ++n) lengths.push_back(n);
  for (int n : {1440, 3000, 4001}) lengths.push_back(n);
  for (int n : lengths) {
    for (int kind = 0; kind < kKinds; ++kind) {
      const int offset = (n + kind) % 5;
      std::vector<unsigned char> buffer(static_cast<std::size_t>(offset));
      const std::vector<unsigned char> pixels = pixels_of(kind, n, rng);
      buffer.insert(buffer.end(), pixels.begin(), pixels.end());
      const unsigned char* start = buffer.data() + offset;
      const GrayStats want = expected(start, n);
      const GrayStats got = path->stats(start, n);
      EXPECT_EQ(got.bright, want.bright) << path->name << ", " << kKindNames[kind] << ", " << n << " pixels";
      EXPECT_EQ(got.sum, want.sum) << path->name << ", " << kKindNames[kind] << ", " << n << " pixels";
    }
  }
}

// Runs longer than the vector paths keep in narrow sums (2^20 pixels between moves into 64 bits on
// x86, 2048 on NEON), all at gray 255 where the sums grow fastest, and gray 20 and 21 by turns.
TEST_P(GrayStatsPath, LongRunsKeepTheirWholeSums) {
  FORCE_PATH_OR_SKIP(path, kav_kernels::gray_stats_paths(), GetParam());
  std::mt19937 rng(24);
  for (const int n : {(1 << 21) + 37, (1 << 20) + 16 * 3 + 5}) {
    for (const int kind : {3, 4}) {
      const std::vector<unsigned char> pixels = pixels_of(kind, n, rng);
      const GrayStats want = expected(pixels.data(), n);
      const GrayStats got = path->stats(pixels.data(), n);
      EXPECT_EQ(got.bright, want.bright) << path->name << ", " << kKindNames[kind] << ", " << n << " pixels";
      EXPECT_EQ(got.sum, want.sum) << path->name << ", " << kKindNames[kind] << ", " << n << " pixels";
    }
  }
}

#if defined(__x86_64__) || defined(__i386__)
INSTANTIATE_TEST_SUITE_P(Forced, GrayStatsPath, ::testing::Values("scalar", "avx2", "avx512"), forced_paths::IsaName());
#elif defined(__aarch64__)
INSTANTIATE_TEST_SUITE_P(Forced, GrayStatsPath, ::testing::Values("scalar", "neon"), forced_paths::IsaName());
#else
INSTANTIATE_TEST_SUITE_P(Forced, GrayStatsPath, ::testing::Values("scalar"), forced_paths::IsaName());
#endif

}  // namespace
