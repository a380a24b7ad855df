#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "net/DecodeBoxesSSD.h"
#include "net/Nms_ssd.h"
#include "net/ssd_priors.h"
#include "support/log_capture.h"
#include "utils/debug_stdout.h"

namespace {

// Small fixtures: the prior count is a tuning global read at the moment of use.
class PriorCount {
 public:
  explicit PriorCount(int n) : saved_(NUM_PRIORS) { NUM_PRIORS = n; }
  ~PriorCount() { NUM_PRIORS = saved_; }

 private:
  int saved_;
};

class StdoutTrace {
 public:
  StdoutTrace() {
    kav_debug::set_stdout_enabled(true);
    testing::internal::CaptureStdout();
  }
  ~StdoutTrace() {
    if (!taken_) testing::internal::GetCapturedStdout();
    kav_debug::set_stdout_enabled(false);
  }
  std::string take() {
    taken_ = true;
    return testing::internal::GetCapturedStdout();
  }

 private:
  bool taken_ = false;
};

int count_of(const std::string& text, const std::string& fragment) {
  int n = 0;
  for (size_t p = text.find(fragment); p != std::string::npos; p = text.find(fragment, p + 1)) ++n;
  return n;
}

// --- box decoding ---

TEST(DecodeBoxesSSD, ZeroOffsetsGiveEachPriorsCorners) {
  std::vector<float> loc(SSD_PRIOR_COUNT * 4, 0.0f);
  const std::vector<SSDBox> boxes = DecodeBoxesSSD::decode(Tensor2D<float>(loc.data(), false, SSD_PRIOR_COUNT, 4));
  ASSERT_EQ(boxes.size(), static_cast<size_t>(SSD_PRIOR_COUNT));
  EXPECT_EQ(boxes[0], (SSDBox{-0.04296875f, -0.04296875f, 0.07421875f, 0.07421875f}));
  const float(&priors)[SSD_PRIOR_COUNT][4] = prior_boxes();
  for (int i = 0; i < SSD_PRIOR_COUNT; ++i) {
    SCOPED_TRACE(i);
    EXPECT_NEAR(boxes[i][0], priors[i][0] - priors[i][2] / 2, 1e-6);
    EXPECT_NEAR(boxes[i][1], priors[i][1] - priors[i][3] / 2, 1e-6);
    EXPECT_NEAR(boxes[i][2], priors[i][0] + priors[i][2] / 2, 1e-6);
    EXPECT_NEAR(boxes[i][3], priors[i][1] + priors[i][3] / 2, 1e-6);
    if (HasFailure()) break;
  }
}

TEST(DecodeBoxesSSD, OffsetsScaleByTheVariancesAndRowsFollowTheColumnCount) {
  // Six values a row: only the first four are offsets, and row i starts at i * 6.
  const int cols = 6;
  std::vector<float> loc(SSD_PRIOR_COUNT * cols, 0.0f);
  const float ln2 = std::log(2.0f);
  float* row1 = loc.data() + 1 * cols;  // prior 1: centre (0.015625, 0.015625)
  row1[0] = 1.0f;
  row1[1] = -1.0f;
  row1[2] = 5.0f * ln2;  // exp(0.2 * 5 ln 2) = 2
  row1[3] = -5.0f * ln2;
  row1[4] = 100.0f;  // not an offset
  const std::vector<SSDBox> boxes = DecodeBoxesSSD::decode(Tensor2D<float>(loc.data(), false, SSD_PRIOR_COUNT, cols));
  ASSERT_EQ(boxes.size(), static_cast<size_t>(SSD_PRIOR_COUNT));
  const float(&p)[SSD_PRIOR_COUNT][4] = prior_boxes();
  const float cx = p[1][0] + 0.1f * p[1][2];
  const float cy = p[1][1] - 0.1f * p[1][3];
  const float bw = p[1][2] * 2.0f;
  const float bh = p[1][3] * 0.5f;
  EXPECT_NEAR(boxes[1][0], cx - bw / 2, 1e-6);
  EXPECT_NEAR(boxes[1][1], cy - bh / 2, 1e-6);
  EXPECT_NEAR(boxes[1][2], cx + bw / 2, 1e-6);
  EXPECT_NEAR(boxes[1][3], cy + bh / 2, 1e-6);
  // Prior 0 and 2 still decode to their own corners: the extra column did not leak into them.
  EXPECT_EQ(boxes[0], (SSDBox{-0.04296875f, -0.04296875f, 0.07421875f, 0.07421875f}));
  EXPECT_NEAR(boxes[2][2] - boxes[2][0], p[2][2], 1e-6);
}

TEST(DecodeBoxesSSD, TooSmallLayerGivesNoBoxes) {
  struct Case {
    int rows;
    int cols;
  };
  for (const Case c : {Case{SSD_PRIOR_COUNT - 1, 4}, Case{SSD_PRIOR_COUNT, 3}, Case{0, 0}}) {
    SCOPED_TRACE(testing::Message() << c.rows << " x " << c.cols);
    std::vector<float> loc(static_cast<size_t>(c.rows) * c.cols + 1, 0.0f);
    sd_test::LogCapture log;
    EXPECT_TRUE(DecodeBoxesSSD::decode(Tensor2D<float>(loc.data(), false, c.rows, c.cols)).empty());
    EXPECT_TRUE(log.contains("DecodeBoxesSSD::decode: location layer of"));
  }
}

// --- softmax and the best class ---

TEST(SsdSoftmax, NormalisesTheFirstClassesOfEachPriorRowInPlace) {
  PriorCount priors(2);
  // Three rows of six values; only two rows are priors and five values are classes.
  std::vector<float> v = {0, 0, 0, 0, 0, 42, std::log(1.0f), std::log(2.0f), std::log(3.0f), std::log(4.0f), 0, 42,
                          7, 7, 7, 7, 7, 7};
  Tensor2D<float> out = softmax(Tensor2D<float>(v.data(), false, 3, 6), 5);
  EXPECT_EQ(out.data, v.data());
  for (int c = 0; c < 5; ++c) EXPECT_FLOAT_EQ(v[c], 0.2f);
  EXPECT_EQ(v[5], 42.0f);
  EXPECT_FLOAT_EQ(v[6], 1.0f / 11.0f);
  EXPECT_FLOAT_EQ(v[7], 2.0f / 11.0f);
  EXPECT_FLOAT_EQ(v[9], 4.0f / 11.0f);
  EXPECT_FLOAT_EQ(v[10], 1.0f / 11.0f);
  EXPECT_EQ(v[11], 42.0f);
  for (int i = 12; i < 18; ++i) EXPECT_EQ(v[i], 7.0f);  // beyond NUM_PRIORS: untouched
}

TEST(SsdSoftmax, NothingChangesWithoutClassesOrWithTooSmallALayer) {
  PriorCount priors(2);
  std::vector<float> v = {1, 2, 3, 4};
  softmax(Tensor2D<float>(v.data(), false, 2, 2), 0);
  EXPECT_EQ(v, (std::vector<float>{1, 2, 3, 4}));
  sd_test::LogCapture log;
  softmax(Tensor2D<float>(v.data(), false, 2, 2), 3);  // three classes in rows of two
  softmax(Tensor2D<float>(v.data(), false, 1, 4), 2);  // one row for two priors
  EXPECT_EQ(v, (std::vector<float>{1, 2, 3, 4}));
  EXPECT_EQ(log.texts().size(), 2u);
}

TEST(SsdClassificationIndex, LowestOfTheHighestPositiveClassesWinsAndBackgroundNever) {
  PriorCount priors(5);
  std::vector<float> v = {
      0.9f, 0.1f,  0.0f,  0.0f,  0.0f,   // background largest: class 1 is still the best class
      0.0f, 0.25f, 0.25f, 0.25f, 0.25f,  // all equal: class 1
      0.2f, 0.1f,  0.1f,  0.5f,  0.1f,   // class 3
      1.0f, 0.0f,  0.0f,  0.0f,  0.0f,   // nothing positive beyond class 0
      0.0f, -1.f,  -2.f,  -0.5f, -3.f,   // all negative
  };
  const std::vector<int> idx = get_classification_index(Tensor2D<float>(v.data(), false, 5, 5), 5);
  EXPECT_EQ(idx, (std::vector<int>{1, 1, 3, -1, -1}));
  // With fewer classes the later columns are not looked at.
  EXPECT_EQ(get_classification_index(Tensor2D<float>(v.data(), false, 5, 5), 3), (std::vector<int>{1, 1, 1, -1, -1}));
}

TEST(SsdClassificationIndex, PrintsOneLineForEachRowAboveTheThreshold) {
  PriorCount priors(4);
  std::vector<float> v = {0, 0.31f, 0, 0, 0, 0, 0.3f, 0, 0, 0, 0, 0, 0, 0, 0.75f, 0, 0.1f, 0, 0, 0};
  StdoutTrace trace;
  get_classification_index(Tensor2D<float>(v.data(), false, 4, 5), 5);
  EXPECT_EQ(trace.take(), "max is 0.31\nmax is 0.75\n");
}

TEST(SsdClassificationIndex, TooSmallLayerGivesNoIndices) {
  PriorCount priors(3);
  std::vector<float> v(10, 0.5f);
  sd_test::LogCapture log;
  EXPECT_TRUE(get_classification_index(Tensor2D<float>(v.data(), false, 2, 5), 5).empty());
  EXPECT_TRUE(get_classification_index(Tensor2D<float>(v.data(), false, 3, 3), 5).empty());
  EXPECT_EQ(log.texts().size(), 2u);
}

// --- suppression ---

// Raw scores for one prior whose class c should come out of the softmax with a probability that
// grows with strength; every other class gets 0.
std::vector<float> logits(int cls, float strength, int num_classes = 5) {
  std::vector<float> row(num_classes, 0.0f);
  if (cls >= 0) row[cls] = strength;
  return row;
}

struct Fixture {
  std::vector<SSDBox> boxes;
  std::vector<float> conf;
  void add(SSDBox b, std::vector<float> row) {
    boxes.push_back(b);
    conf.insert(conf.end(), row.begin(), row.end());
  }
  Tensor2D<float> view(int cols = 5) {
    return Tensor2D<float>(conf.data(), false, static_cast<int>(boxes.size()), cols);
  }
};

TEST(NmsSsd, OverlapOfExactlyTheThresholdSuppresses) {
  // Kept box (0,0,1,1): each candidate covers 0.35 of it and lies inside it, so its overlap is 0.35.
  Fixture f;
  f.add({0, 0, 1, 1}, logits(1, 6));
  f.add({0, 0, 0.35f, 1}, logits(1, 5));
  f.add({0, 0, 1, 0.35f}, logits(1, 4));
  f.add({0, 0, 0.34f, 1}, logits(2, 5));  // class 2 has its own list
  f.add({0, 0, 1, 1}, logits(2, 6));
  PriorCount priors(5);
  sd_test::LogCapture log;
  const std::vector<std::vector<float>> kept = NMS_SSD::nms(f.boxes, f.view(), 5);
  ASSERT_EQ(kept.size(), 3u);
  EXPECT_EQ(std::vector<float>(kept[0].begin(), kept[0].begin() + 4), (std::vector<float>{0, 0, 1, 1}));
  EXPECT_EQ(kept[0][5], 1.0f);
  // Class 2: 0.34 stays under the threshold, so both boxes are kept, the stronger first.
  EXPECT_EQ(std::vector<float>(kept[1].begin(), kept[1].begin() + 4), (std::vector<float>{0, 0, 1, 1}));
  EXPECT_EQ(std::vector<float>(kept[2].begin(), kept[2].begin() + 4), (std::vector<float>{0, 0, 0.34f, 1}));
  EXPECT_EQ(kept[1][5], 2.0f);
  EXPECT_EQ(kept[2][5], 2.0f);
  const float e6 = std::exp(6.0f);
  EXPECT_FLOAT_EQ(kept[0][4], e6 / (e6 + 4));
  EXPECT_TRUE(log.has("QK Debug:  nms: final_rois size=[3]"));
}

TEST(NmsSsd, TouchingBoxesAreBothKept) {
  Fixture f;
  f.add({0, 0, 0.5f, 1}, logits(3, 6));
  f.add({0.5f, 0, 1, 1}, logits(3, 5));
  f.add({0, 1, 1, 2}, logits(3, 4));
  PriorCount priors(3);
  const std::vector<std::vector<float>> kept = NMS_SSD::nms(f.boxes, f.view(), 5);
  ASSERT_EQ(kept.size(), 3u);
  for (const auto& k : kept) EXPECT_EQ(k[5], 3.0f);
}

TEST(NmsSsd, EqualScoresPutTheLaterPriorFirst) {
  Fixture f;
  f.add({0.0f, 0, 0.1f, 0.1f}, logits(4, 3));
  f.add({0.5f, 0, 0.6f, 0.1f}, logits(4, 3));
  f.add({0.8f, 0, 0.9f, 0.1f}, logits(4, 2));
  PriorCount priors(3);
  const std::vector<std::vector<float>> kept = NMS_SSD::nms(f.boxes, f.view(), 5);
  ASSERT_EQ(kept.size(), 3u);
  EXPECT_EQ(kept[0][0], 0.5f);
  EXPECT_EQ(kept[1][0], 0.0f);
  EXPECT_EQ(kept[2][0], 0.8f);
}

TEST(NmsSsd, OnlyTheFirstHundredCandidatesOfAClassInPriorOrderCount) {
  Fixture f;
  for (int i = 0; i < 150; ++i) {
    const float x = i * 0.006f;
    // Disjoint boxes, so nothing is suppressed; the last prior scores highest of all.
    f.add({x, 0, x + 0.005f, 0.1f}, logits(1, i == 149 ? 9.0f : 3.0f + i * 0.01f));
  }
  PriorCount priors(150);
  const std::vector<std::vector<float>> kept = NMS_SSD::nms(f.boxes, f.view(), 5);
  ASSERT_EQ(kept.size(), 100u);
  // Highest first: prior 99 leads; prior 149 never entered.
  EXPECT_FLOAT_EQ(kept[0][0], 99 * 0.006f);
  for (const auto& k : kept) EXPECT_LT(k[0], 100 * 0.006f - 0.001f);
}

// A prior whose best probability equals the confidence threshold is a candidate ("at least"),
// while the trace line is printed only above it. Five equal logits give exactly 1/5 each.
TEST(NmsSsd, ConfidenceThresholdIsInclusiveForCandidatesOnly) {
  class Threshold {
   public:
    explicit Threshold(float t) : saved_(CONFIDENCE_THRESHOLD) { CONFIDENCE_THRESHOLD = t; }
    ~Threshold() { CONFIDENCE_THRESHOLD = saved_; }

   private:
    float saved_;
  };
  const struct {
    float threshold;
    size_t kept;
    const char* trace;
  } cases[] = {
      {0.2f, 1, "in msn \n\n"},
      {std::nextafter(0.2f, 1.0f), 0, "in msn \n\n"},
      {std::nextafter(0.2f, 0.0f), 1, "in msn \n\nmax is 0.2\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.threshold);
    Fixture f;
    f.add({0, 0, 1, 1}, logits(-1, 0.0f));
    PriorCount priors(1);
    Threshold threshold(c.threshold);
    StdoutTrace trace;
    const std::vector<std::vector<float>> kept = NMS_SSD::nms(f.boxes, f.view(), 5);
    EXPECT_EQ(trace.take(), c.trace);
    ASSERT_EQ(kept.size(), c.kept);
    if (c.kept == 1) {
      EXPECT_EQ(kept[0][4], 0.2f);
      EXPECT_EQ(kept[0][5], 1.0f);  // equal probabilities: the lowest class
    }
  }
}

TEST(NmsSsd, WeakOrBackgroundPriorsAreNoCandidates) {
  Fixture f;
  f.add({0, 0, 1, 1}, logits(0, 9));      // background
  f.add({0, 0, 1, 1}, logits(1, 1.0f));   // e/(e+4) = 0.40 passes
  f.add({2, 2, 3, 3}, logits(2, 0.4f));   // 1.49/5.49 = 0.27 is below 0.3
  f.add({4, 4, 5, 5}, logits(-1, 0.0f));  // all equal: 0.2 each
  PriorCount priors(4);
  const std::vector<std::vector<float>> kept = NMS_SSD::nms(f.boxes, f.view(), 5);
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_EQ(kept[0][5], 1.0f);
}

TEST(NmsSsd, ScoresBecomeProbabilitiesInTheLayer) {
  Fixture f;
  f.add({0, 0, 1, 1}, logits(1, 2));
  PriorCount priors(1);
  NMS_SSD::nms(f.boxes, f.view(), 5);
  float sum = 0;
  for (float v : f.conf) sum += v;
  EXPECT_NEAR(sum, 1.0f, 1e-6);
}

TEST(NmsSsd, ClassesAtOrAboveTheClassCountAreLeftOut) {
  // The best class is always looked for among five; a count of 3 keeps classes 1 and 2 only.
  Fixture f;
  f.add({0, 0, 1, 1}, logits(4, 6));
  f.add({2, 2, 3, 3}, logits(2, 6));
  PriorCount priors(2);
  const std::vector<std::vector<float>> kept = NMS_SSD::nms(f.boxes, f.view(), 3);
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_EQ(kept[0][5], 2.0f);
}

TEST(NmsSsd, EmptyBoxesPrintTheTraceButLogNothing) {
  StdoutTrace trace;
  sd_test::LogCapture log;
  std::vector<float> conf(SSD_PRIOR_COUNT * 5, 0.0f);
  EXPECT_TRUE(NMS_SSD::nms({}, Tensor2D<float>(conf.data(), false, SSD_PRIOR_COUNT, 5), 5).empty());
  EXPECT_EQ(trace.take(), "in msn \n\n");
  EXPECT_TRUE(log.texts().empty());
  EXPECT_EQ(conf[0], 0.0f);  // not normalised either
}

TEST(NmsSsd, TooSmallInputsGiveNoDetections) {
  PriorCount priors(2);
  Fixture f;
  f.add({0, 0, 1, 1}, logits(1, 6));
  f.add({2, 2, 3, 3}, logits(1, 6));
  sd_test::LogCapture log;
  // Four columns where five classes are looked at.
  std::vector<float> narrow(8, 1.0f);
  EXPECT_TRUE(NMS_SSD::nms(f.boxes, Tensor2D<float>(narrow.data(), false, 2, 4), 5).empty());
  EXPECT_EQ(narrow, std::vector<float>(8, 1.0f));
  // One score row for two priors.
  EXPECT_TRUE(NMS_SSD::nms(f.boxes, Tensor2D<float>(f.conf.data(), false, 1, 5), 5).empty());
  // One box for two priors.
  EXPECT_TRUE(NMS_SSD::nms({f.boxes[0]}, f.view(), 5).empty());
  EXPECT_EQ(log.texts().size(), 3u);
  EXPECT_FALSE(log.contains("final_rois"));
}

TEST(NmsSsd, FullSizeLayersFromDecodeToDetections) {
  std::vector<float> loc(SSD_PRIOR_COUNT * 4, 0.0f);
  std::vector<float> conf(SSD_PRIOR_COUNT * 5, 0.0f);
  auto set = [&](int prior, int cls, float v) { conf[prior * 5 + cls] = v; };
  // Priors 0 and 3 (same 32x32 cell, different maps) overlap heavily; 8189 stands apart.
  set(0, 2, 8.0f);
  set(3072, 2, 7.0f);
  set(8189, 4, 5.0f);
  set(100, 0, 9.0f);  // background only
  const std::vector<SSDBox> boxes = DecodeBoxesSSD::decode(Tensor2D<float>(loc.data(), false, SSD_PRIOR_COUNT, 4));
  sd_test::LogCapture log;
  StdoutTrace trace;
  const std::vector<std::vector<float>> kept =
      NMS_SSD::nms(boxes, Tensor2D<float>(conf.data(), false, SSD_PRIOR_COUNT, 5), 5);
  const std::string out = trace.take();
  ASSERT_EQ(kept.size(), 2u);
  EXPECT_EQ(kept[0][5], 2.0f);
  EXPECT_EQ(kept[0][0], boxes[0][0]);
  EXPECT_EQ(kept[1][5], 4.0f);
  EXPECT_EQ(kept[1][3], boxes[8189][3]);
  EXPECT_TRUE(log.has("QK Debug:  nms: final_rois size=[2]"));
  EXPECT_EQ(out.rfind("in msn \n\n", 0), 0u);
  EXPECT_EQ(count_of(out, "max is "), 3);
}

}  // namespace
