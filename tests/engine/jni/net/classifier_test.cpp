// The classification network over scripted models of the host runtime.
#include "net/Classifier.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "nnet_fixtures.h"
#include "support/log_capture.h"
#include "support/temp_dir.h"

namespace {

// The frame is 16 by 12 pixels of three bytes, each byte 90. The passes hand over corners (0, 0)
// to (15, 11), the last column and row, so the region is the whole picture. A flat picture also
// keeps the network's input free of position effects.
class ClassifierTest : public ::testing::Test {
 protected:
  sd_test::TempDir dir;
  std::vector<unsigned char> frame = std::vector<unsigned char>(16 * 12 * 3, 90);
};

TEST_F(ClassifierTest, ThousandClassLayerComesBackAsTheLibraryDeliveredIt) {
  std::vector<float> prob(1000);
  // The scores are distinct and sum to about 499.6, so they are no distribution. The exact
  // comparison below would fail if the classifier normalised, reordered or rounded them. The added
  // 0.0001 keeps class 0 from being a plain zero.
  for (int i = 0; i < 1000; ++i) prob[i] = static_cast<float>(i) / 1000.0f + 0.0001f;
  nnet_test::write_floats(dir, "prob.f32", prob);
  const std::string model = dir.write("cls.json", R"({"input": {"width": 8, "height": 8},
      "layers": {"prob": {"shape": [1, 1000, 1, 1], "values": {"file": "prob.f32"}}}})");
  Classifier classifier(model, "ovx_classifier", {"prob"}, 0, 1);
  ASSERT_TRUE(classifier.forward_pass(frame.data(), 16, 12, 0, 0, 15, 11));
  int d0 = 0, d1 = 0, d2 = 0, d3 = 0;
  EXPECT_EQ(classifier.get_softmax("prob", d0, d1, d2, d3), prob);
  EXPECT_EQ((std::vector<int>{d0, d1, d2, d3}), (std::vector<int>{1, 1000, 1, 1}));
}

// The scripted layer holds one score list per pass. Reading after each pass must give that pass's
// list: a result kept from the first pass would return 0.7 first again where 0.1 is due.
TEST_F(ClassifierTest, SequenceOfScoresFollowsTheFrames) {
  const std::string model = dir.write("cls.json", R"({"input": {"width": 2, "height": 2},
      "layers": {"prob": {"shape": [3], "sequence": [[0.7, 0.2, 0.1], [0.1, 0.1, 0.8]]}}})");
  Classifier classifier(model, "ovx_verifier", {"prob"}, 0, 1);
  int d0 = 0, d1 = 0, d2 = 0, d3 = 0;
  ASSERT_TRUE(classifier.forward_pass(frame.data(), 16, 12, 0, 0, 15, 11));
  EXPECT_EQ(classifier.get_softmax("prob", d0, d1, d2, d3), (std::vector<float>{0.7f, 0.2f, 0.1f}));
  ASSERT_TRUE(classifier.forward_pass(frame.data(), 16, 12, 0, 0, 15, 11));
  EXPECT_EQ(classifier.get_softmax("prob", d0, d1, d2, d3), (std::vector<float>{0.1f, 0.1f, 0.8f}));
}

TEST_F(ClassifierTest, SessionNotOpenGivesAnEmptyVectorWithOneLine) {
  const std::string model = dir.write("cls.json", R"({"input": {"width": 2, "height": 2},
      "faults": {"open": "fail"}})");
  Classifier classifier(model, "ovx_classifier", {"prob"}, 0, 1);
  // Capture starts after construction, so whatever opening logs stays out of the exact comparison
  // below. The failed pass lies inside it and must therefore add no line of its own.
  sd_test::LogCapture log;
  EXPECT_FALSE(classifier.forward_pass(frame.data(), 16, 12, 0, 0, 15, 11));
  int d0 = 0, d1 = 0, d2 = 0, d3 = 0;
  EXPECT_TRUE(classifier.get_softmax("prob", d0, d1, d2, d3).empty());
  EXPECT_EQ(log.texts(), std::vector<std::string>{"layer_output_flattened is empty"});
}

TEST_F(ClassifierTest, FailedExecuteGivesAnEmptyVector) {
  const std::string model = dir.write("cls.json", R"({"input": {"width": 2, "height": 2},
      "layers": {"prob": {"shape": [2], "values": [0.5, 0.5]}}, "faults": {"execute": "fail"}})");
  Classifier classifier(model, "ovx_classifier", {"prob"}, 0, 1);
  // Opening has to succeed here, otherwise the test would repeat the unopened-session case instead
  // of reaching the execute fault.
  ASSERT_TRUE(classifier.get_open_status());
  EXPECT_FALSE(classifier.forward_pass(frame.data(), 16, 12, 0, 0, 15, 11));
  sd_test::LogCapture log;
  int d0 = 0, d1 = 0, d2 = 0, d3 = 0;
  EXPECT_TRUE(classifier.get_softmax("prob", d0, d1, d2, d3).empty());
  EXPECT_TRUE(log.has("QK Debug: NNet get layer output NULL for prob"));
  EXPECT_EQ(log.texts().back(), "layer_output_flattened is empty");
}

// A layer that exists but holds zero values is not an error: the pass succeeds and the vector is
// empty, yet the line that reports a missing output must not appear. Only the log tells the two
// cases apart.
TEST_F(ClassifierTest, LayerOfNoValuesGivesAnEmptyVector) {
  const std::string model = dir.write("cls.json", R"({"input": {"width": 2, "height": 2},
      "layers": {"prob": {"shape": [1, 0], "values": []}}})");
  Classifier classifier(model, "ovx_classifier", {"prob"}, 0, 1);
  ASSERT_TRUE(classifier.forward_pass(frame.data(), 16, 12, 0, 0, 15, 11));
  int d0 = 0, d1 = 0, d2 = 0, d3 = 0;
  sd_test::LogCapture log;
  EXPECT_TRUE(classifier.get_softmax("prob", d0, d1, d2, d3).empty());
  EXPECT_FALSE(log.has("layer_output_flattened is empty"));
}

TEST_F(ClassifierTest, OnnxClassifierRunsEndToEnd) {
  Classifier classifier(std::string(KELVRA_TEST_DATA) + "/tiny_classifier.onnx", "ovx_classifier", {"prob"}, 0, 1);
  ASSERT_TRUE(classifier.get_open_status());
  // A uniform frame: every channel mean is 90, so the logits are 90 * column sums of W plus b.
  ASSERT_TRUE(classifier.forward_pass(frame.data(), 16, 12, 0, 0, 15, 11));
  int d0 = 0, d1 = 0, d2 = 0, d3 = 0;
  const std::vector<float> prob = classifier.get_softmax("prob", d0, d1, d2, d3);
  ASSERT_EQ(prob.size(), 4u);
  // The logits come to 1.0, 1.6, 2.1 and 1.35. Their exponentials sum to about 19.69, which gives
  // probabilities of roughly 0.138, 0.251, 0.415 and 0.196. The reference is computed in double,
  // hence the tolerance of 1e-5 instead of equality.
  const double logits[4] = {90 * 0.01 + 0.1, 90 * 0.02 - 0.2, 90 * 0.02 + 0.3, 90 * 0.015};
  double sum = 0;
  for (double l : logits) sum += std::exp(l);
  for (int k = 0; k < 4; ++k) EXPECT_NEAR(prob[k], std::exp(logits[k]) / sum, 1e-5) << k;
}

}  // namespace
