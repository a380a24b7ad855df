#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "net/Decoder_ridediri.h"
#include "support/log_capture.h"

namespace {

uint32_t bits(float v) {
  uint32_t b;
  std::memcpy(&b, &v, sizeof b);
  return b;
}

constexpr int kClasses = 5;
constexpr int kCols = kClasses + 32;

// A decoder set up as the detection network sets it up.
struct Configured {
  RidedIriDecoder decoder;
  Configured() {
    std::vector<std::string> labels = {"object", "person", "head", "text", "text_invalid"};
    decoder.setdetectorparams({416, 416}, kClasses, labels, 0.3f, 0.4f);
  }
};

// A layer with a row per centre prior; every class score far below the threshold.
std::vector<float> quiet_layer(size_t points) {
  std::vector<float> v(points * kCols, 0.0f);
  for (size_t i = 0; i < points; ++i) {
    for (int k = 0; k < kClasses; ++k) v[i * kCols + k] = -20.0f;
  }
  return v;
}

// Puts all of a side's mass into one bin, so its distance is that bin (times the stride).
void set_sides(float* row, int left, int top, int right, int bottom) {
  const int bins[4] = {left, top, right, bottom};
  float* d = row + kClasses;
  for (int k = 0; k < 4; ++k) {
    for (int j = 0; j < 8; ++j) d[k * 8 + j] = (j == bins[k]) ? 50.0f : 0.0f;
  }
}

TEST(FastExp, BitPatternsOfTheApproximation) {
  EXPECT_EQ(bits(fast_exp(0.0f)), 1064807168u);
  EXPECT_NEAR(fast_exp(0.0f), 0.9675f, 1e-4);
  EXPECT_NEAR(fast_exp(1.0f), std::exp(1.0f), 0.1f);
  EXPECT_NEAR(fast_exp(-3.0f), std::exp(-3.0f), 0.01f);
  // Below the range: 0; above it: the largest finite float.
  EXPECT_EQ(bits(fast_exp(-100.0f)), 0u);
  EXPECT_EQ(bits(fast_exp(10000.0f)), 0x7F7FFFFFu);
  EXPECT_EQ(bits(fast_exp(std::nanf(""))), 0u);
  EXPECT_NEAR(fast_sigmoid(0.0f), 0.508f, 1e-3);
  EXPECT_LT(fast_sigmoid(-1.0f), 0.3f);
}

// Around the top of the float range: up to 88.73 the patterns are those of the formula; from 89 on
// (where the formula's pattern would be a NaN, and from about 99 a negative number) the largest
// finite float, so that a very negative score has a sigmoid of about 0.
TEST(FastExp, PatternsPastTheLargestFiniteFloatSaturate) {
  const struct {
    float v;
    uint32_t pattern;
  } cases[] = {{88.0f, 0x7ef22f56u},  {88.7f, 0x7f737327u},  {88.73f, 0x7f78fdafu}, {89.0f, 0x7F7FFFFFu},
               {100.0f, 0x7F7FFFFFu}, {200.0f, 0x7F7FFFFFu}, {1e30f, 0x7F7FFFFFu}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.v);
    EXPECT_EQ(bits(fast_exp(c.v)), c.pattern);
    EXPECT_TRUE(std::isfinite(fast_exp(c.v)));
    EXPECT_GT(fast_exp(c.v), 0.0f);
  }
  for (const float score : {-88.0f, -89.0f, -100.0f, -200.0f, -1e30f}) {
    SCOPED_TRACE(score);
    EXPECT_GE(fast_sigmoid(score), 0.0f);
    EXPECT_LT(fast_sigmoid(score), 1e-30f);
  }
}

// A whole layer whose every class says a confident "nothing here" gives no box.
TEST(RidedIriDecoder, ConfidentlyEmptyLayerGivesNoBox) {
  Configured c;
  const size_t points = c.decoder.center_priors.size();
  std::vector<float> v(points * kCols, 0.0f);
  for (size_t i = 0; i < points; ++i) {
    for (int k = 0; k < kClasses; ++k) v[i * kCols + k] = -100.0f;
  }
  Tensor2D<float> feats(v.data(), false, static_cast<int>(points), kCols);
  EXPECT_TRUE(c.decoder.decode(feats).empty());
}

TEST(RidedIriDecoder, ConstructionLogsAndStartsEmpty) {
  sd_test::LogCapture log;
  RidedIriDecoder d;
  EXPECT_TRUE(log.has("QK Debug:  RidedIriDecoder::RidedIriDecoder "));
  EXPECT_EQ(d.max_distance_bin, 7);
  EXPECT_EQ(d.strides, (std::vector<int>{8, 16, 32, 64}));
  EXPECT_TRUE(d.center_priors.empty());
  std::vector<float> v(kCols, 0.0f);
  Tensor2D<float> feats(v.data(), false, 1, kCols);
  EXPECT_TRUE(d.decode(feats).empty());
}

TEST(RidedIriDecoder, CentrePriorsOfA416Input) {
  Configured c;
  const std::vector<CenterPrior>& p = c.decoder.center_priors;
  ASSERT_EQ(p.size(), 3598u);
  auto same = [](const CenterPrior& a, int x, int y, int s) { return a.x == x && a.y == y && a.stride == s; };
  EXPECT_TRUE(same(p[0], 0, 0, 8));
  EXPECT_TRUE(same(p[51], 51, 0, 8));
  EXPECT_TRUE(same(p[52], 0, 1, 8));
  EXPECT_TRUE(same(p[2704], 0, 0, 16));
  EXPECT_TRUE(same(p[3598 - 49], 0, 0, 64));
  EXPECT_TRUE(same(p[3597], 6, 6, 64));
  EXPECT_EQ(c.decoder.input_width, 416);
  EXPECT_EQ(c.decoder.num_class, kClasses);
  EXPECT_EQ(c.decoder.labels.size(), 5u);
  // A new size rebuilds the grid rather than adding to it.
  std::vector<std::string> labels = {"a"};
  c.decoder.setdetectorparams({64, 64}, 1, labels, 0.3f, 0.4f);
  EXPECT_EQ(c.decoder.center_priors.size(), 64u + 16u + 4u + 1u);
}

// A non-square input: the grid takes its row count from the width and its column count from the
// height, while clipping and normalising use each axis's own size.
TEST(RidedIriDecoder, NonSquareInputKeepsEachAxisApart) {
  RidedIriDecoder decoder;
  std::vector<std::string> labels = {"object", "person", "head", "text", "text_invalid"};
  decoder.setdetectorparams({64, 32}, kClasses, labels, 0.3f, 0.4f);
  const std::vector<CenterPrior>& p = decoder.center_priors;
  ASSERT_EQ(p.size(), 8u * 4u + 4u * 2u + 2u * 1u + 1u);
  const struct {
    size_t index;
    int x, y, stride;
  } grid[] = {{3, 3, 0, 8},   {4, 0, 1, 8},   {31, 3, 7, 8}, {32, 0, 0, 16},
              {34, 0, 1, 16}, {41, 0, 1, 32}, {42, 0, 0, 64}};
  for (const auto& g : grid) {
    SCOPED_TRACE(g.index);
    EXPECT_EQ(p[g.index].x, g.x);
    EXPECT_EQ(p[g.index].y, g.y);
    EXPECT_EQ(p[g.index].stride, g.stride);
  }

  // Point 4 sits at (0, 8); one bin left and up, seven right and down: only the bottom is clipped.
  std::vector<float> v = quiet_layer(p.size());
  float* row = v.data() + 4 * kCols;
  row[0] = 3.0f;
  set_sides(row, 1, 1, 7, 7);
  Tensor2D<float> feats(v.data(), false, static_cast<int>(p.size()), kCols);
  const std::vector<std::vector<float>> rows = decoder.decode(feats);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0][0], 0.0f);
  EXPECT_NEAR(rows[0][1], 0.0f, 1e-5);
  EXPECT_NEAR(rows[0][2], 56.0f / 64.0f, 1e-5);
  EXPECT_EQ(rows[0][3], 1.0f);
  EXPECT_EQ(rows[0][5], 0.0f);
}

TEST(RidedIriDecoder, EqualDistributionsGiveThreeAndAHalfBins) {
  Configured c;
  std::vector<float> dist(32, 1.25f);
  const BoxInfo b = c.decoder.disPred2Bbox(dist.data(), 3, 0.9f, 10, 10, 8);
  EXPECT_NEAR(b.x1, 80 - 28.0f, 1e-3);
  EXPECT_NEAR(b.y1, 80 - 28.0f, 1e-3);
  EXPECT_NEAR(b.x2, 80 + 28.0f, 1e-3);
  EXPECT_NEAR(b.y2, 80 + 28.0f, 1e-3);
  EXPECT_EQ(b.label, 3);
  EXPECT_EQ(b.score, 0.9f);
}

TEST(RidedIriDecoder, BoxesAreClippedToTheInput) {
  Configured c;
  std::vector<float> row(kCols, 0.0f);
  set_sides(row.data(), 7, 7, 7, 7);
  // Point (51, 51) of stride 8 sits at (408, 408): 56 pixels out on every side.
  BoxInfo b = c.decoder.disPred2Bbox(row.data() + kClasses, 0, 0.5f, 51, 51, 8);
  EXPECT_NEAR(b.x1, 408 - 56.0f, 1e-3);
  EXPECT_EQ(b.x2, 416.0f);
  EXPECT_EQ(b.y2, 416.0f);
  b = c.decoder.disPred2Bbox(row.data() + kClasses, 0, 0.5f, 0, 1, 8);
  EXPECT_EQ(b.x1, 0.0f);
  EXPECT_EQ(b.y1, 0.0f);
  EXPECT_NEAR(b.x2, 56.0f, 1e-3);
  EXPECT_NEAR(b.y2, 8 + 56.0f, 1e-3);
}

TEST(RidedIriDecoder, NmsKeepsTheStrongestOfOverlappingBoxes) {
  std::vector<BoxInfo> boxes = {
      {0, 0, 9, 9, 0.5f, 0},    {0, 0, 9, 9, 0.7f, 0},     // identical: the weaker goes
      {20, 0, 29, 9, 0.6f, 0},  {24, 0, 33, 9, 0.55f, 0},  // 6 of 14 columns shared: 0.43 >= 0.4
      {40, 0, 49, 9, 0.65f, 0}, {46, 0, 55, 9, 0.45f, 0},  // 4 of 16 columns: 0.25, kept
  };
  RidedIriDecoder::nms(boxes, 0.4f);
  ASSERT_EQ(boxes.size(), 4u);
  EXPECT_EQ(boxes[0].score, 0.7f);
  EXPECT_EQ(boxes[1].score, 0.65f);
  EXPECT_EQ(boxes[2].score, 0.6f);
  EXPECT_EQ(boxes[3].score, 0.45f);

  // Identical boxes overlap by 1 (the epsilon vanishes in single precision): removed even at 1.
  std::vector<BoxInfo> same = {{5, 5, 14, 14, 0.5f, 2}, {5, 5, 14, 14, 0.5f, 2}};
  RidedIriDecoder::nms(same, 1.0f);
  EXPECT_EQ(same.size(), 1u);
}

// Every field of every kept box, in order, compared by bit pattern (NaN coordinates included).
void expect_same_boxes(const std::vector<BoxInfo>& got, const std::vector<BoxInfo>& want, const char* what) {
  ASSERT_EQ(got.size(), want.size()) << what;
  for (size_t k = 0; k < got.size(); ++k) {
    const float g[5] = {got[k].x1, got[k].y1, got[k].x2, got[k].y2, got[k].score};
    const float w[5] = {want[k].x1, want[k].y1, want[k].x2, want[k].y2, want[k].score};
    for (int f = 0; f < 5; ++f) ASSERT_EQ(bits(g[f]), bits(w[f])) << what << ", box " << k << ", field " << f;
    ASSERT_EQ(got[k].label, want[k].label) << what << ", box " << k;
  }
}

enum class Layout {
  Clustered,
  Spread,
  Tiny,
  Huge,
  Touching,
  LargeCoordinates,
  Mixed,
  TouchingVertically,
  MixedTall,
  Grid
};

std::vector<BoxInfo> random_boxes(std::mt19937& rng, Layout layout, size_t n, bool few_scores, bool non_finite) {
  std::uniform_real_distribution<float> unit(0.0f, 1.0f);
  std::uniform_int_distribution<int> small(0, 12);
  std::vector<BoxInfo> boxes;
  const float centres[3][2] = {{40.0f, 60.0f}, {200.0f, 210.0f}, {390.0f, 20.0f}};
  for (size_t k = 0; k < n; ++k) {
    BoxInfo b{};
    switch (layout) {
      case Layout::Clustered: {
        const float* c = centres[k % 3];
        b.x1 = c[0] + 20.0f * (unit(rng) - 0.5f);
        b.y1 = c[1] + 20.0f * (unit(rng) - 0.5f);
        b.x2 = b.x1 + 30.0f * unit(rng);
        b.y2 = b.y1 + 30.0f * unit(rng);
        break;
      }
      case Layout::Spread:
        b.x1 = 416.0f * unit(rng);
        b.y1 = 416.0f * unit(rng);
        b.x2 = b.x1 + 40.0f * unit(rng);
        b.y2 = b.y1 + 40.0f * unit(rng);
        break;
      case Layout::Tiny:  // points, and boxes whose far side lies before the near one
        b.x1 = static_cast<float>(8 * small(rng));
        b.y1 = static_cast<float>(8 * small(rng));
        b.x2 = b.x1 + static_cast<float>(small(rng) % 4) - 2.0f;
        b.y2 = b.y1 + static_cast<float>(small(rng) % 4) - 2.0f;
        break;
      case Layout::Huge:  // areas and differences that overflow single precision
        b.x1 = -3e38f * unit(rng);
        b.y1 = -3e38f * unit(rng);
        b.x2 = 3e38f * unit(rng);
        b.y2 = 3e38f * unit(rng);
        break;
      case Layout::Touching:  // gaps of whole and quarter pixels around the "+1" edge
        b.x1 = 0.25f * static_cast<float>(small(rng) * 4 + small(rng) % 4);
        b.y1 = 0.25f * static_cast<float>(small(rng) % 3);
        b.x2 = b.x1 + static_cast<float>(small(rng) % 3);
        b.y2 = b.y1 + 2.0f;
        break;
      case Layout::LargeCoordinates: {  // where one unit is near the float spacing
        const float base = 16777216.0f * (1.0f + static_cast<float>(small(rng) % 3));
        b.x1 = base + static_cast<float>(2 * small(rng));
        b.y1 = base;
        b.x2 = b.x1 + static_cast<float>(2 * (small(rng) % 3));
        b.y2 = base + 4.0f;
        break;
      }
      case Layout::Mixed:  // a few very wide boxes among many small ones
        b.x1 = 416.0f * unit(rng);
        b.y1 = 416.0f * unit(rng);
        b.x2 = b.x1 + (k % 17 == 0 ? 400.0f : 6.0f) * unit(rng);
        b.y2 = b.y1 + 6.0f * unit(rng);
        break;
      case Layout::TouchingVertically:  // the same gaps as Touching, between rows of boxes
        b.x1 = 0.25f * static_cast<float>(small(rng) % 3);
        b.y1 = 0.25f * static_cast<float>(small(rng) * 4 + small(rng) % 4);
        b.x2 = b.x1 + 2.0f;
        b.y2 = b.y1 + static_cast<float>(small(rng) % 3);
        break;
      case Layout::MixedTall:  // a few very tall boxes among many small ones
        b.x1 = 416.0f * unit(rng);
        b.y1 = 416.0f * unit(rng);
        b.x2 = b.x1 + 6.0f * unit(rng);
        b.y2 = b.y1 + (k % 13 == 0 ? 400.0f : 6.0f) * unit(rng);
        break;
      case Layout::Grid: {  // what the decoder hands over: centres on a stride grid, whole-bin sides
        const float stride = static_cast<float>(8 << (small(rng) % 3));
        const float cx = stride * static_cast<float>(small(rng) * 4 % 52);
        const float cy = stride * static_cast<float>(small(rng) * 3 % 52);
        const float side = 0.5f * stride * static_cast<float>(small(rng) % 8);
        b.x1 = std::max(cx - side, 0.0f);
        b.y1 = std::max(cy - side, 0.0f);
        b.x2 = std::min(cx + side, 416.0f);
        b.y2 = std::min(cy + side * 0.5f, 416.0f);
        break;
      }
    }
    b.score = few_scores ? 0.25f * static_cast<float>(1 + small(rng) % 3) : unit(rng);
    b.label = static_cast<int>(k % 5);
    boxes.push_back(b);
    if (small(rng) == 0) boxes.push_back(b);  // an exact duplicate
  }
  if (non_finite && !boxes.empty()) {
    const float odd[3] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                          -std::numeric_limits<float>::infinity()};
    for (int m = 0; m < 3; ++m) {
      BoxInfo& b = boxes[rng() % boxes.size()];
      float* field[4] = {&b.x1, &b.y1, &b.x2, &b.y2};
      *field[rng() % 4] = odd[rng() % 3];
    }
  }
  return boxes;
}

TEST(RidedIriDecoder, NmsMatchesTheAllPairsWalkOnRandomBoxes) {
  const float thresholds[] = {-1.0f,
                              0.0f,
                              -0.0f,
                              1e-45f,
                              1e-30f,
                              0.45f,
                              1.0f,
                              2.0f,
                              std::numeric_limits<float>::quiet_NaN(),
                              std::numeric_limits<float>::infinity()};
  const Layout layouts[] = {Layout::Clustered, Layout::Spread,
                            Layout::Tiny,      Layout::Huge,
                            Layout::Touching,  Layout::LargeCoordinates,
                            Layout::Mixed,     Layout::TouchingVertically,
                            Layout::MixedTall, Layout::Grid};
  const size_t sizes[] = {0, 1, 2, 7, 60, 400};
  std::mt19937 rng(2027);
  size_t sets = 0;
  size_t removed = 0;
  size_t kept = 0;
  for (const Layout layout : layouts) {
    for (const size_t n : sizes) {
      for (int variant = 0; variant < 4; ++variant) {
        const std::vector<BoxInfo> boxes = random_boxes(rng, layout, n, variant & 1, variant & 2);
        for (const float t : thresholds) {
          std::vector<BoxInfo> want = boxes;
          RidedIriDecoder::nms_all_pairs(want, t);
          std::vector<BoxInfo> got = boxes;
          RidedIriDecoder::nms(got, t);
          const std::string what = "layout " + std::to_string(static_cast<int>(layout)) + ", " + std::to_string(n) +
                                   " boxes, variant " + std::to_string(variant) + ", threshold " + std::to_string(t);
          expect_same_boxes(got, want, what.c_str());
          ++sets;
          removed += boxes.size() - want.size();
          kept += want.size();
        }
      }
    }
  }
  EXPECT_EQ(sets, 10u * 6u * 4u * 10u);
  // The sets must both suppress and keep, or the comparison says little.
  EXPECT_GT(removed, 1000u);
  EXPECT_GT(kept, 1000u);
}

TEST(RidedIriDecoder, NmsHonoursOverlapsOfLessThanAPixelPastTheEdge) {
  // The second box starts a little less than one pixel after the first ends, beside it or below
  // it: the "+1" leaves a sliver 2^-10 wide, an overlap of about 1e-4.
  const float start = 10.0f + 1.0f - 0x1p-10f;
  const std::vector<BoxInfo> beside = {{0, 0, 10, 10, 0.9f, 0}, {start, 0, start + 10, 10, 0.8f, 0}};
  const std::vector<BoxInfo> below = {{0, 0, 10, 10, 0.9f, 0}, {0, start, 10, start + 10, 0.8f, 0}};
  for (const std::vector<BoxInfo>* boxes : {&beside, &below}) {
    for (const float t : {1e-5f, 1e-3f}) {
      std::vector<BoxInfo> want = *boxes;
      RidedIriDecoder::nms_all_pairs(want, t);
      std::vector<BoxInfo> got = *boxes;
      RidedIriDecoder::nms(got, t);
      expect_same_boxes(got, want, boxes == &beside ? "sliver beside" : "sliver below");
      EXPECT_EQ(got.size(), t < 1e-4f ? 1u : 2u);
    }
  }
}

// The largest threshold at which the reference walk still removes the second of two boxes: the
// pair's overlap exactly, found by bisection over the bit patterns of positive floats.
float overlap_by_bisection(const BoxInfo& a, const BoxInfo& b) {
  auto removes = [&](uint32_t pattern) {
    float t;
    std::memcpy(&t, &pattern, sizeof t);
    std::vector<BoxInfo> pair = {a, b};
    RidedIriDecoder::nms_all_pairs(pair, t);
    return pair.size() == 1;
  };
  uint32_t lo = 1;            // the smallest positive float: removes any pair that meets at all
  uint32_t hi = 0x7F800000u;  // infinity: removes none
  while (hi - lo > 1) {
    const uint32_t mid = lo + (hi - lo) / 2;
    (removes(mid) ? lo : hi) = mid;
  }
  float t;
  std::memcpy(&t, &lo, sizeof t);
  return t;
}

TEST(RidedIriDecoder, NmsAgreesAtThresholdsEqualToAPairsOverlap) {
  // Pairs whose overlap only just reaches the threshold. A narrower or shorter box inside a wider
  // one is where the overlap comes closest to the share of the wider box's extent the windows rely on.
  struct Pair {
    const char* what;
    BoxInfo a;
    BoxInfo b;
  };
  const Pair pairs[] = {
      {"narrower inside", {0, 0, 99, 9, 0.9f, 0}, {0, 0, 39, 9, 0.8f, 0}},
      {"narrower inside, off the left edge", {10, 0, 109, 9, 0.9f, 0}, {70.5f, 0, 109, 9, 0.8f, 0}},
      {"shorter inside", {0, 0, 9, 99, 0.9f, 0}, {0, 30, 9, 69.25f, 0.8f, 0}},
      {"wider around", {20, 0, 59, 9, 0.9f, 0}, {0, 0, 99, 9, 0.8f, 0}},
      {"taller around", {0, 20, 9, 59, 0.9f, 0}, {0, 0, 9, 99, 0.8f, 0}},
      {"shifted right", {0, 0, 15, 15, 0.9f, 0}, {6.125f, 0, 21.125f, 15, 0.8f, 0}},
      {"shifted down and right", {0, 0, 15, 15, 0.9f, 0}, {3.5f, 4.75f, 18.5f, 19.75f, 0.8f, 0}},
      {"a point on a box", {0, 0, 3, 3, 0.9f, 0}, {2, 2, 2, 2, 0.8f, 0}},
      {"sliver past the edge", {0, 0, 10, 10, 0.9f, 0}, {11.0f - 0x1p-10f, 0, 21.0f - 0x1p-10f, 10, 0.8f, 0}},
      {"large coordinates", {3e6f, 0, 3e6f + 64, 64, 0.9f, 0}, {3e6f + 40, 0, 3e6f + 64, 64, 0.8f, 0}},
  };
  for (const Pair& p : pairs) {
    const float t = overlap_by_bisection(p.a, p.b);
    ASSERT_GT(t, 0.0f) << p.what;
    // The pair among boxes far from it, so that the windows and size classes of the walk are in play.
    std::vector<BoxInfo> scene = {p.a, p.b};
    for (int k = 0; k < 40; ++k) {
      const float x = 300.0f + 9.0f * static_cast<float>(k % 8);
      const float y = 300.0f + 11.0f * static_cast<float>(k / 8);
      scene.push_back({x, y, x + static_cast<float>(k % 5), y + static_cast<float>(k % 3), 0.5f, 0});
    }
    for (const float threshold : {t, std::nextafter(t, 2.0f)}) {
      std::vector<BoxInfo> want = scene;
      RidedIriDecoder::nms_all_pairs(want, threshold);
      std::vector<BoxInfo> got = scene;
      RidedIriDecoder::nms(got, threshold);
      expect_same_boxes(got, want, p.what);
      EXPECT_EQ(got.size(), threshold == t ? scene.size() - 1 : scene.size()) << p.what;
    }
  }
}

TEST(RidedIriDecoder, DecodeFindsPointsAboveTheThresholdPerClass) {
  Configured c;
  std::vector<float> v = quiet_layer(3598);
  auto row = [&](int i) { return v.data() + static_cast<size_t>(i) * kCols; };
  // Point 53 = (1, 1) at stride 8: class 1 with a raw score of 0 (sigmoid 0.508).
  row(53)[1] = 0.0f;
  set_sides(row(53), 1, 1, 2, 3);
  // Point 2704 + 27 = (1, 1) at stride 16: classes 2 and 4 tie, the first wins.
  row(2731)[2] = 3.0f;
  row(2731)[4] = 3.0f;
  set_sides(row(2731), 1, 1, 1, 1);
  // A point scoring -1 (sigmoid 0.27) stays out, as do rows at -10000 or less.
  row(100)[0] = -1.0f;
  for (int k = 0; k < kClasses; ++k) row(200)[k] = -10000.0f;
  for (int k = 0; k < kClasses; ++k) row(201)[k] = -30000.0f;

  Tensor2D<float> feats(v.data(), false, 3598, kCols);
  sd_test::LogCapture log;
  const std::vector<std::vector<float>> rows = c.decoder.decode(feats);
  ASSERT_EQ(rows.size(), 2u);
  // Classes ascending; coordinates over the input size.
  EXPECT_EQ(rows[0][5], 1.0f);
  EXPECT_NEAR(rows[0][4], 0.508f, 1e-3);
  EXPECT_NEAR(rows[0][0], (8 - 8) / 416.0f, 1e-5);
  EXPECT_NEAR(rows[0][1], (8 - 8) / 416.0f, 1e-5);
  EXPECT_NEAR(rows[0][2], (8 + 16) / 416.0f, 1e-5);
  EXPECT_NEAR(rows[0][3], (8 + 24) / 416.0f, 1e-5);
  EXPECT_EQ(rows[1][5], 2.0f);
  EXPECT_NEAR(rows[1][0], (16 - 16) / 416.0f, 1e-5);
  EXPECT_NEAR(rows[1][2], (16 + 16) / 416.0f, 1e-5);
  EXPECT_TRUE(log.has("QK Debug:  RidedIriDecoder::decode_infer num_points = [3598]"));
  EXPECT_TRUE(log.has("QK Debug:  RidedIriDecoder::decode_infer end resultssize=[5]"));
}

TEST(RidedIriDecoder, DecodeInferCollectsWithoutSuppressing) {
  Configured c;
  std::vector<float> v = quiet_layer(3598);
  for (int i : {0, 1}) {
    float* r = v.data() + static_cast<size_t>(i) * kCols;
    r[3] = 2.0f;
    set_sides(r, 4, 4, 4, 4);  // neighbouring points, boxes almost the same
  }
  Tensor2D<float> feats(v.data(), false, 3598, kCols);
  std::vector<std::vector<BoxInfo>> results(kClasses);
  c.decoder.decode_infer(feats, c.decoder.center_priors, 0.3f, results);
  EXPECT_EQ(results[3].size(), 2u);
  EXPECT_EQ(results[0].size(), 0u);
  EXPECT_EQ(c.decoder.decode(feats).size(), 1u);
  // The score must be above the threshold, not equal to it.
  std::vector<std::vector<BoxInfo>> strict(kClasses);
  c.decoder.decode_infer(feats, c.decoder.center_priors, fast_sigmoid(2.0f), strict);
  EXPECT_TRUE(strict[3].empty());
}

TEST(RidedIriDecoder, TooSmallLayerGivesNothing) {
  struct Case {
    int rows;
    int cols;
  };
  for (const Case k : {Case{3597, kCols}, Case{3598, kCols - 1}}) {
    SCOPED_TRACE(testing::Message() << k.rows << " x " << k.cols);
    Configured c;
    // Every value hot, so any row read would make a box.
    std::vector<float> v(static_cast<size_t>(k.rows) * k.cols, 5.0f);
    Tensor2D<float> feats(v.data(), false, k.rows, k.cols);
    sd_test::LogCapture log;
    EXPECT_TRUE(c.decoder.decode(feats).empty());
    EXPECT_TRUE(log.contains("RidedIriDecoder::decode_infer layer of"));
  }
}

}  // namespace
