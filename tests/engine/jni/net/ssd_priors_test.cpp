#include "net/ssd_priors.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

namespace {

uint32_t bits(float v) {
  uint32_t b;
  std::memcpy(&b, &v, sizeof b);
  return b;
}

void expect_row_bits(const float (&row)[4], uint32_t cx, uint32_t cy, uint32_t w, uint32_t h) {
  EXPECT_EQ(bits(row[0]), cx);
  EXPECT_EQ(bits(row[1]), cy);
  EXPECT_EQ(bits(row[2]), w);
  EXPECT_EQ(bits(row[3]), h);
}

// The expected bit patterns and checksum come from ssd_prior_reference.py, a separate derivation
// of the same construction rule in numpy.
TEST(SsdPriors, RowsMatchTheIndependentDerivationBitForBit) {
  const float(&t)[SSD_PRIOR_COUNT][4] = prior_boxes();
  expect_row_bits(t[0], 0x3c800000, 0x3c800000, 0x3df00000, 0x3df00000);     // (0.015625, 0.015625, 0.1171875, ...)
  expect_row_bits(t[1], 0x3c800000, 0x3c800000, 0x3e29b4a4, 0x3da9b4a4);     // ratio 2
  expect_row_bits(t[2], 0x3c800000, 0x3c800000, 0x3da9b4a4, 0x3e29b4a4);     // ratio 1/2
  expect_row_bits(t[3072], 0x3c800000, 0x3c800000, 0x3da00000, 0x3da00000);  // second 32x32 map, min 20
  expect_row_bits(t[6144], 0x3d000000, 0x3d000000, 0x3e520000, 0x3e520000);  // 16x16 map, min size
  expect_row_bits(t[6145], 0x3cfffffe, 0x3cfffffe, 0x3e7aff7c, 0x3e7aff7c);  // 16x16 map, sqrt(min*max)
  expect_row_bits(t[7680], 0x3d800000, 0x3d800000, 0x3e960000, 0x3e960000);  // 8x8 map
  expect_row_bits(t[8189], 0x3f000000, 0x3f000000, 0x3ef27cb4, 0x3fb5dd86);  // 1x1 map, ratio 1/3
  EXPECT_FLOAT_EQ(t[8189][2], 0.47360766f);
  EXPECT_FLOAT_EQ(t[8189][3], 1.4208229f);
}

TEST(SsdPriors, WholeTableChecksum) {
  const float(&t)[SSD_PRIOR_COUNT][4] = prior_boxes();
  const unsigned char* p = reinterpret_cast<const unsigned char*>(&t[0][0]);
  uint64_t h = 0xcbf29ce484222325ull;
  for (size_t i = 0; i < sizeof(float) * 4 * SSD_PRIOR_COUNT; ++i) {
    h ^= p[i];
    h *= 0x100000001b3ull;
  }
  EXPECT_EQ(h, 0x09a5286cd061cc4full);
}

TEST(SsdPriors, MeanCenterConvertsCornerRows) {
  static float corners[SSD_PRIOR_COUNT][4] = {};
  corners[0][0] = 0.0f;
  corners[0][1] = 0.25f;
  corners[0][2] = 0.5f;
  corners[0][3] = 1.0f;
  corners[SSD_PRIOR_COUNT - 1][0] = -0.25f;
  corners[SSD_PRIOR_COUNT - 1][1] = -0.5f;
  corners[SSD_PRIOR_COUNT - 1][2] = 1.25f;
  corners[SSD_PRIOR_COUNT - 1][3] = 0.5f;
  const std::vector<std::vector<float>> c = mean_center_prior_data(corners);
  ASSERT_EQ(c.size(), static_cast<size_t>(SSD_PRIOR_COUNT));
  EXPECT_EQ(c[0], (std::vector<float>{0.25f, 0.625f, 0.5f, 0.75f}));
  EXPECT_EQ(c[SSD_PRIOR_COUNT - 1], (std::vector<float>{0.5f, 0.0f, 1.5f, 1.0f}));
  EXPECT_EQ(c[1], (std::vector<float>{0.0f, 0.0f, 0.0f, 0.0f}));
}

TEST(SsdPriors, CornerRowsAreUnclipped) {
  static float corners[SSD_PRIOR_COUNT][4];
  build_ssd_prior_corners(corners);
  // The first prior of the first map reaches past the left and top edges; the 1/3 box of the 1x1
  // map past the top and the bottom.
  EXPECT_LT(corners[0][0], 0.0f);
  EXPECT_LT(corners[0][1], 0.0f);
  EXPECT_LT(corners[SSD_PRIOR_COUNT - 1][1], 0.0f);
  EXPECT_GT(corners[SSD_PRIOR_COUNT - 1][3], 1.0f);
  EXPECT_EQ(corners[0][0], -11.0f / 256.0f);
  EXPECT_EQ(corners[0][2], 19.0f / 256.0f);
}

}  // namespace
