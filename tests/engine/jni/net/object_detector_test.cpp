// The detection network's three output layouts over scripted models of the host runtime.
#include "net/ObjectDetector.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "net/ssd_priors.h"
#include "nnet_fixtures.h"
#include "support/log_capture.h"
#include "support/temp_dir.h"

namespace {

using nnet_test::CallbackRecorder;

class ObjectDetectorTest : public ::testing::Test {
 protected:
  // A detector model of input 8 x 6 with the given "layers" object and extra keys.
  std::string model(const std::string& layers, const std::string& extra = "") {
    // The outer JSON object stays open here so that extra keys can be appended after a comma; the
    // closing brace is added when the text is written. Both arguments must therefore be valid JSON
    // fragments, extra without braces of its own.
    std::string text = R"({"input": {"width": 8, "height": 6}, "layers": )" + layers;
    if (!extra.empty()) text += ", " + extra;
    return dir.write("det.json", text + "}");
  }
  // A whole 640 x 480 frame as the detector adapter passes it: the region ends one pixel short.
  bool run(ObjectDetector& det) { return det.forward_pass(frame.data(), 640, 480, 0, 0, 639, 479); }

  sd_test::TempDir dir;
  std::vector<unsigned char> frame = std::vector<unsigned char>(640 * 480 * 3, 128);
};

// Each row carries the class in column 1, the score in column 2 and left, top, right, bottom as
// fractions in columns 3 to 6. The fractions are multiplied by the region's 639 x 479 and
// truncated: 0.1 * 639 = 63.9 gives 63, and 0.9 * 479 = 431.1 gives 431. In the second row -0.1 is
// clamped to 0 and 1.2 to 639.
TEST_F(ObjectDetectorTest, DetectionOutRowsAreScaledToTheRegion) {
  const std::string path = model(R"({"detection_out": {"shape": [1, 1, 3, 7], "values": [
      0, 2, 0.9, 0.1, 0.2, 0.5, 0.9,
      0, 4, 0.6, -0.1, 0.0, 1.2, 0.5,
      0, 0, 0, 0, 0, 0, 0]}})");
  ObjectDetector det(path, "ovx_detector", {"detection_out"}, 0, 1);
  ASSERT_TRUE(run(det));
  int d0 = 0, d1 = 0, d2 = 0, d3 = 0;
  sd_test::LogCapture log;
  const std::vector<Entity> found = det.get_box_entities(det.getLayerNames(), d0, d1, d2, d3);
  EXPECT_TRUE(log.has("QK Debug: ObjectDetector::get_box_entities : 1, 1, 3, 7"));
  ASSERT_EQ(found.size(), 2u);  // the all-zero row has class 0, which names nothing
  EXPECT_EQ(found[0].object_label, "person");
  EXPECT_FLOAT_EQ(found[0].object_score, 0.9f);
  EXPECT_EQ(found[0].box.left, 63);
  EXPECT_EQ(found[0].box.top, 95);
  EXPECT_EQ(found[0].box.right, 319);
  EXPECT_EQ(found[0].box.bottom, 431);
  EXPECT_EQ(found[1].object_label, "text");
  EXPECT_EQ(found[1].box.left, 0);
  EXPECT_EQ(found[1].box.right, 639);
  EXPECT_EQ(found[1].box.bottom, 239);
}

TEST_F(ObjectDetectorTest, SsdLayersGoThroughPriorDecodingAndSuppression) {
  constexpr int kPriors = 8190;
  // Prior 6960: cell (8, 8) of the 16 x 16 map, well inside the image.
  constexpr int kPrior = 6960;
  // Five class scores per prior lie row after row, so prior i starts at index i * 5 and column 2
  // of that row is the person score.
  std::vector<float> conf(static_cast<std::size_t>(kPriors) * 5, 0.0f);
  for (int i = 0; i < kPriors; ++i) conf[static_cast<std::size_t>(i) * 5] = 10.0f;  // background
  // The background score has to be lowered as well, or it would tie with person at 10 and each
  // would get about one half. With 10 against four zeros, softmax gives e^10 / (e^10 + 4), about
  // 0.9998, which clears the 0.99 bound below.
  conf[static_cast<std::size_t>(kPrior) * 5] = 0.0f;
  conf[static_cast<std::size_t>(kPrior) * 5 + 2] = 10.0f;  // person
  nnet_test::write_floats(dir, "conf.f32", conf);
  const std::string path = model(R"({
      "mbox_loc": {"shape": [1, 1, 8190, 4], "values": {"fill": 0}},
      "mbox_conf": {"shape": [1, 1, 8190, 5], "values": {"file": "conf.f32"}}})");
  // The layer order matters: locations come first and confidences second. The reversed list is
  // treated as an unsupported layout in a later test.
  ObjectDetector det(path, "ovx_detector", {"mbox_loc", "mbox_conf"}, 0, 1);
  ASSERT_TRUE(run(det));
  int d0 = 0, d1 = 0, d2 = 0, d3 = 0;
  const std::vector<Entity> found = det.get_box_entities(det.getLayerNames(), d0, d1, d2, d3);
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].object_label, "person");
  EXPECT_GT(found[0].object_score, 0.99f);
  // With zero offsets the decoded box is the prior itself.
  const float* prior = prior_boxes()[kPrior];
  const float cx = prior[0], cy = prior[1], w = prior[2], h = prior[3];
  EXPECT_NEAR(found[0].box.left, (cx - w / 2) * 639, 1.0);
  EXPECT_NEAR(found[0].box.right, (cx + w / 2) * 639, 1.0);
  EXPECT_NEAR(found[0].box.top, (cy - h / 2) * 479, 1.0);
  EXPECT_NEAR(found[0].box.bottom, (cy + h / 2) * 479, 1.0);

  // The in-place softmax of the SSD path must not leak into the next frame's scores.
  ASSERT_TRUE(run(det));
  // A second softmax over already normalised scores would flatten person to about e / (e + 4) =
  // 0.40, so this run must start from the scripted values again.
  EXPECT_EQ(det.get_box_entities(det.getLayerNames(), d0, d1, d2, d3).size(), 1u);
}

TEST_F(ObjectDetectorTest, AnchorFreeOutputRaisesTheDecoderClassByOne) {
  constexpr int kRows = 3598;
  // The first five columns of a row are class scores and the other 32 feed the distance bins.
  // Those 32 stay at zero, which makes every bin equally likely.
  constexpr int kCols = 5 + 32;
  std::vector<float> out(static_cast<std::size_t>(kRows) * kCols, 0.0f);
  // Class scores pass through a sigmoid, so leaving them at zero would give 0.5 at every grid
  // point. At -10 they come to about 0.00005, and just the one raised point can be found.
  for (int r = 0; r < kRows; ++r) {
    for (int c = 0; c < 5; ++c) out[static_cast<std::size_t>(r) * kCols + c] = -10.0f;
  }
  // Stride-8 grid point (26, 26), near the centre of the 416 x 416 input; decoder class 1.
  const int row = 26 * 52 + 26;
  out[static_cast<std::size_t>(row) * kCols + 1] = 5.0f;
  nnet_test::write_floats(dir, "out.f32", out);
  const std::string path = model(R"({"output": {"shape": [1, 1, 3598, 37], "values": {"file": "out.f32"}}})");

  // The recorder comes before the detector so that it outlives the callback that refers to it.
  // Waiting for success before the run keeps an open failure from showing up as a missing
  // detection.
  CallbackRecorder opened;
  ObjectDetector det(path, "ovx_detector", {"output"}, 0, 1, 0,
                     [&opened](bool ok, std::string module) { opened(ok, module); });
  ASSERT_TRUE(opened.wait());
  ASSERT_TRUE(opened.success());
  ASSERT_TRUE(run(det));
  int d0 = 0, d1 = 0, d2 = 0, d3 = 0;
  sd_test::LogCapture log;
  const std::vector<Entity> found = det.get_box_entities(det.getLayerNames(), d0, d1, d2, d3);
  EXPECT_TRUE(log.contains("QK Debug: Time taken for decode + nms with Ridediri decoder: "));
  ASSERT_EQ(found.size(), 1u);
  // Decoder classes count from 0 and the label lookup from 1: decoder class 1 becomes 2, the same
  // number that names a person in the detection_out rows.
  EXPECT_EQ(found[0].object_label, "person");
  EXPECT_NEAR(found[0].object_score, 1.0 / (1.0 + std::exp(-5.0)), 0.01);
  // Uniform distance bins put the box around the point; scaled to the 639 x 479 region.
  EXPECT_GT(found[0].box.left, 250);
  // The point lies at 26 * 8 = 208 of 416, half way, which is about 319 across and 239 down in the
  // region. The bounds allow for the width of the box around it.
  EXPECT_LT(found[0].box.right, 390);
  EXPECT_LT(found[0].box.left, found[0].box.right);
  EXPECT_GT(found[0].box.top, 180);
  EXPECT_LT(found[0].box.bottom, 300);
  EXPECT_LT(found[0].box.top, found[0].box.bottom);
}

// The run itself succeeds, so the empty result comes from the decoding step. Calling
// get_box_entities_customlayer directly reaches the message about the decoder, which the silent
// cases of the next test do not produce.
TEST_F(ObjectDetectorTest, AnOutputLayerNotNamedOutputHasNoDecoder) {
  const std::string path = model(R"({"custom": {"shape": [1, 1, 2, 37], "values": {"fill": 0}}})");
  ObjectDetector det(path, "ovx_detector", {"custom"}, 0, 1);
  ASSERT_TRUE(run(det));
  sd_test::LogCapture log;
  EXPECT_TRUE(det.get_box_entities_customlayer("custom").empty());
  EXPECT_TRUE(log.has("QK Debug: Error!! Missing Decoder!!"));
}

TEST_F(ObjectDetectorTest, UnsupportedLayoutsYieldNothingSilently) {
  const std::string path = model(R"({
      "mbox_loc": {"shape": [1, 1, 8190, 4], "values": {"fill": 0}},
      "mbox_conf": {"shape": [1, 1, 8190, 5], "values": {"fill": 0}}})");
  ObjectDetector det(path, "ovx_detector", {"mbox_conf", "mbox_loc"}, 0, 1);
  ASSERT_TRUE(run(det));
  // The layout is chosen from the names passed to the call. The three lists are the SSD pair in
  // the wrong order, no name at all, and two names that are each known alone but not as a pair.
  for (const std::vector<std::string>& names :
       {std::vector<std::string>{"mbox_conf", "mbox_loc"}, std::vector<std::string>{},
        std::vector<std::string>{"detection_out", "output"}}) {
    sd_test::LogCapture log;
    int d0 = 0, d1 = 0, d2 = 0, d3 = 0;
    EXPECT_TRUE(det.get_box_entities(names, d0, d1, d2, d3).empty());
    EXPECT_TRUE(log.texts().empty());
  }
}

TEST_F(ObjectDetectorTest, ProcessedRunReadsNoLayerWhenTheRunFails) {
  // The fault list holds the index of the execution that fails. Index 0 makes the first run fail
  // while the second, on the same detector, succeeds and yields the scripted row.
  const std::string path =
      model(R"({"detection_out": {"shape": [1, 1, 1, 7], "values": [0, 2, 0.9, 0.1, 0.1, 0.2, 0.2]}})",
            R"("faults": {"execute": [0]})");
  ObjectDetector det(path, "ovx_detector", {"detection_out"}, 0, 1);
  {
    sd_test::LogCapture log;
    EXPECT_TRUE(det.get_box_entities_processed(frame.data(), 640, 480, 0, 0, 639, 479, "detection_out").empty());
    // An empty result alone could also come from reading an output without detections; the absent
    // message shows that the layer was not fetched after the failed run.
    EXPECT_FALSE(log.contains("get layer output"));
  }
  const std::vector<Entity> found =
      det.get_box_entities_processed(frame.data(), 640, 480, 0, 0, 639, 479, "detection_out");
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].object_label, "person");
}

TEST_F(ObjectDetectorTest, ConstructionLogsTheDecoderSetUp) {
  const std::string path = model(R"({"output": {"shape": [1, 1, 1, 37], "values": {"fill": 0}},
                                     "detection_out": {"shape": [1, 1, 1, 7], "values": {"fill": 0}}})");
  {
    // The capture has to start before the detector is built, since the messages checked here come
    // from its constructor.
    sd_test::LogCapture log;
    CallbackRecorder opened;
    ObjectDetector det(path, "ovx_detector", {"output"}, 0, 1, 0,
                       [&opened](bool ok, std::string module) { opened(ok, module); });
    EXPECT_TRUE(log.has("QK Debug: ObjectDetector::ObjectDetector 1: Creating Ridediri [1]"));
    EXPECT_TRUE(log.has("QK Debug: ObjectDetector::ObjectDetector: Creating Ridediri"));
    std::vector<std::string> labels;
    // Labels are collected in the order they were logged, because a label's position is its
    // decoder class: person at position 1 is decoder class 1. Comparing rfind at position 0 with 0
    // accepts only texts that start with the prefix.
    for (const std::string& text : log.texts()) {
      const std::string prefix = "QK Debug: ObjectDetector::ObjectDetector: inited labels:";
      if (text.rfind(prefix, 0) == 0) labels.push_back(text.substr(prefix.size()));
    }
    EXPECT_EQ(labels, (std::vector<std::string>{"object", "person", "head", "text", "text_invalid"}));
    ASSERT_TRUE(opened.wait());
  }
  {
    sd_test::LogCapture log;
    ObjectDetector det(path, "ovx_detector", {"detection_out"}, 0, 1);
    // The same model file is used, so the difference comes from the requested layer: the digit is
    // 0 here and 1 for "output", and neither the decoder nor its labels are set up.
    EXPECT_TRUE(log.has("QK Debug: ObjectDetector::ObjectDetector 0: Creating Ridediri [1]"));
    EXPECT_FALSE(log.has("QK Debug: ObjectDetector::ObjectDetector: Creating Ridediri"));
    EXPECT_FALSE(log.contains("inited labels"));
    EXPECT_EQ(det.getLayerNames(), std::vector<std::string>{"detection_out"});
  }
}

}  // namespace
