// The adapters over real network sessions: the host inference runtime, loaded by name as on the
// phone, runs scripted models that answer fixed layers and record the input they were given.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <numeric>
#include <opencv2/core.hpp>
#include <string>
#include <vector>

#include "net/Classifier.h"
#include "net/ObjectDetector.h"
#include "support/random_frame.h"
#include "support/temp_dir.h"
#include "tagger/classifier/base_classifier.h"
#include "tagger/classifier/base_classifier_with_textinvalid.h"
#include "tagger/detector/base_detector.h"

namespace {

using Scores = std::vector<float>;

using sd_test::make_frame;

// Nine significant digits are enough for a float to survive the trip through text unchanged, so
// tests can compare scores exactly. An empty vector gives "[]". Infinities and NaN have no JSON
// form and must not be passed in.
std::string floats_json(const Scores& v) {
  std::string out = "[";
  for (std::size_t i = 0; i < v.size(); ++i) {
    if (i) out += ",";
    char buf[32];
    std::snprintf(buf, sizeof(buf), "%.9g", v[i]);
    out += buf;
  }
  return out + "]";
}

// A scripted model with one output layer of the given values; extra members go into the script.
std::string write_model(const sd_test::TempDir& dir, const std::string& name, const std::string& layer,
                        const std::string& shape, const Scores& values, const std::string& extra = "") {
  // The runtime saves the input it was given under the model's name with ".input" added, which is
  // the file the tests read back. The extra text is pasted after the layers object, so it must
  // start with its own comma.
  std::string script = "{\"input\": {\"width\": 8, \"height\": 8}, \"save_input\": \"" + name +
                       ".input\", \"layers\": {\"" + layer + "\": {\"shape\": " + shape +
                       ", \"values\": " + floats_json(values) + "}}" + extra + "}";
  return dir.write(name + ".json", script);
}

// A file that cannot be opened gives an empty vector, just like an empty file, so a non-empty
// result proves that the model ran and saved its input.
std::vector<char> read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::shared_ptr<Classifier> open_classifier(const std::string& path) {
  // The output layer is requested by name, so the scripts passed to this helper must define a
  // layer called "prob".
  return std::make_shared<Classifier>(path, "ovx_classifier", std::vector<std::string>{"prob"}, 0, 0);
}

TEST(BaseClassifier, ReturnsTheProbLayerOfTheWholeImage) {
  sd_test::TempDir dir;
  const Scores prob = {0.1f, 0.2f, 0.3f, 0.4f};
  auto network = open_classifier(write_model(dir, "cls", "prob", "[1, 4, 1, 1]", prob));
  ASSERT_TRUE(network->get_open_status());
  BaseClassifier adapter(network);
  EXPECT_EQ(adapter.classify(make_frame(16, 12)), prob);
  EXPECT_FALSE(read_file(dir.path() + "/cls.input").empty());
}

TEST(BaseClassifier, ImageRowsArePackedBeforeTheNetworkReadsThem) {
  sd_test::TempDir dir;
  auto network = open_classifier(write_model(dir, "cls", "prob", "[1, 2]", {0.5f, 0.5f}));
  BaseClassifier adapter(network);
  cv::Mat parent = make_frame(40, 30);
  // The view is 20 pixels wide inside a parent of 40, so each row of 60 image bytes is followed by
  // bytes that belong to the parent. Read as one block, the wrong pixels would reach the network.
  cv::Mat view = parent(cv::Rect(5, 4, 20, 16));
  // Guards the premise of the test: with a continuous view, both runs would match whether or not
  // the adapter packs the rows.
  ASSERT_FALSE(view.isContinuous());
  ASSERT_EQ(adapter.classify(view.clone()).size(), 2u);
  // The saved input must be read before the next run, because both runs write to the same file.
  const std::vector<char> from_copy = read_file(dir.path() + "/cls.input");
  ASSERT_EQ(adapter.classify(view).size(), 2u);
  EXPECT_EQ(read_file(dir.path() + "/cls.input"), from_copy);
}

TEST(BaseClassifier, RefusedOrFailedRunsGiveNoScores) {
  sd_test::TempDir dir;
  auto network = open_classifier(write_model(dir, "cls", "prob", "[1, 2]", {0.5f, 0.5f}));
  BaseClassifier adapter(network);
  EXPECT_TRUE(adapter.classify(cv::Mat()).empty());
  // Another pixel type would be read past its end as packed 3-byte pixels.
  EXPECT_TRUE(adapter.classify(cv::Mat(12, 16, CV_8UC1, cv::Scalar(7))).empty());
  EXPECT_TRUE(adapter.classify(cv::Mat(12, 16, CV_8UC4, cv::Scalar(7))).empty());
  // A valid frame still gets its two scores after three refusals, so a refused image leaves the
  // adapter usable.
  EXPECT_EQ(adapter.classify(make_frame(16, 12)).size(), 2u);

  // The two faults strike at different stages. With "execute" the model opens and the run fails;
  // with "open" the network object exists but is not open. Both end in an empty vector, as does an
  // adapter without a network.
  auto failing = open_classifier(
      write_model(dir, "fail", "prob", "[1, 2]", {0.5f, 0.5f}, ", \"faults\": {\"execute\": \"fail\"}"));
  EXPECT_TRUE(BaseClassifier(failing).classify(make_frame(16, 12)).empty());
  auto closed =
      open_classifier(write_model(dir, "closed", "prob", "[1, 2]", {0.5f, 0.5f}, ", \"faults\": {\"open\": \"fail\"}"));
  EXPECT_FALSE(closed->get_open_status());
  EXPECT_TRUE(BaseClassifier(closed).classify(make_frame(16, 12)).empty());
  EXPECT_TRUE(BaseClassifier(nullptr).classify(make_frame(16, 12)).empty());
}

TEST(BaseClassifierWithTextInvalid, NormalisesAllButTheTextInvalidScore) {
  sd_test::TempDir dir;
  Scores raw(1133);
  // The raw scores cycle from -2.0 to 2.0 in steps of 0.25, so 3.5 at entry 833 is the largest
  // value of all. Including it in the softmax would visibly shrink the other results.
  for (std::size_t i = 0; i < raw.size(); ++i) raw[i] = static_cast<float>(i % 17) * 0.25f - 2.0f;
  raw[833] = 3.5f;
  auto network = open_classifier(write_model(dir, "ti", "prob", "[1, 1133, 1, 1]", raw));
  BaseClassifier_with_textinvalid adapter(network);
  Scores out = adapter.classify(make_frame(16, 12));
  ASSERT_EQ(out.size(), raw.size());
  EXPECT_EQ(out[833], 3.5f);
  // The comparison is exact: the adapter must return the same floats as applying custom_softmax
  // directly to the layer's values.
  EXPECT_EQ(out, adapter.custom_softmax(raw));
  double sum = 0.0;
  for (std::size_t i = 0; i < out.size(); ++i)
    if (i != 833) sum += out[i];
  EXPECT_NEAR(sum, 1.0, 1e-5);

  EXPECT_TRUE(adapter.classify(cv::Mat()).empty());
  EXPECT_TRUE(BaseClassifier_with_textinvalid().classify(make_frame(16, 12)).empty());
}

// Reference softmax in double over the given indices.
Scores reference_softmax(const Scores& v, std::size_t skip) {
  // Starts below any finite float, so the first entry that is not skipped replaces it. Subtracting
  // the maximum makes the largest exponential exp(0) = 1, which prevents overflow for large
  // scores.
  double m = -1e300;
  for (std::size_t i = 0; i < v.size(); ++i)
    if (i != skip) m = std::max(m, static_cast<double>(v[i]));
  double s = 0.0;
  for (std::size_t i = 0; i < v.size(); ++i)
    if (i != skip) s += std::exp(static_cast<double>(v[i]) - m);
  // Starting from a copy lets the skipped entry keep its raw value. A skip index equal to the size
  // matches no entry, which gives a plain softmax.
  Scores out = v;
  for (std::size_t i = 0; i < v.size(); ++i)
    if (i != skip) out[i] = static_cast<float>(std::exp(static_cast<double>(v[i]) - m) / s);
  return out;
}

TEST(BaseClassifierWithTextInvalid, CustomSoftmaxSkipsEntry833) {
  BaseClassifier_with_textinvalid adapter;
  Scores v(1000);
  // Spreads the values between 0 and 5 without ordering them; entry 1, for instance, is 37 / 20 =
  // 1.85. The maximum is therefore not simply at one end of the vector.
  for (std::size_t i = 0; i < v.size(); ++i) v[i] = static_cast<float>((i * 37) % 101) / 20.0f;
  v[833] = 0.7f;
  Scores out = adapter.custom_softmax(v);
  ASSERT_EQ(out.size(), v.size());
  EXPECT_EQ(out[833], 0.7f);
  Scores expected = reference_softmax(v, 833);
  double sum = 0.0;
  for (std::size_t i = 0; i < v.size(); ++i) {
    if (i == 833) continue;
    EXPECT_NEAR(out[i], expected[i], 1e-6f) << i;
    sum += out[i];
  }
  EXPECT_NEAR(sum, 1.0, 1e-5);

  // The maximum is taken over the other entries only: a huge entry 833 changes nothing else.
  Scores huge = v;
  // If 1000 were taken as the maximum, the other entries would become exp(-995) or less, which is
  // 0 in a float. Exact equality with the earlier result shows that it enters neither the maximum
  // nor the sum.
  huge[833] = 1000.0f;
  Scores out_huge = adapter.custom_softmax(huge);
  EXPECT_EQ(out_huge[833], 1000.0f);
  for (std::size_t i = 0; i < v.size(); ++i) {
    if (i != 833) {
      EXPECT_EQ(out_huge[i], out[i]) << i;
    }
  }
}

TEST(BaseClassifierWithTextInvalid, ShortVectorsGetAPlainSoftmax) {
  BaseClassifier_with_textinvalid adapter;
  EXPECT_TRUE(adapter.custom_softmax({}).empty());
  // The largest size, 833, ends at index 832, so it is the longest vector in which every entry is
  // still normalised.
  for (std::size_t size : {std::size_t{1}, std::size_t{3}, std::size_t{833}}) {
    SCOPED_TRACE(size);
    Scores v(size);
    for (std::size_t i = 0; i < size; ++i) v[i] = static_cast<float>(i % 5) - 1.0f;
    Scores out = adapter.custom_softmax(v);
    Scores expected = reference_softmax(v, size);  // nothing skipped
    ASSERT_EQ(out.size(), size);
    for (std::size_t i = 0; i < size; ++i) EXPECT_NEAR(out[i], expected[i], 1e-6f) << i;
  }
  // 834 entries: the last one is the text-invalid score.
  Scores v(834, 1.0f);
  v[833] = 9.0f;
  Scores out = adapter.custom_softmax(v);
  EXPECT_EQ(out[833], 9.0f);
  // The other 833 entries are equal, so each gets 1/833, about 0.0012. With the 9.0 counted in the
  // sum, each would fall to about 0.00026.
  EXPECT_NEAR(out[0], 1.0f / 833.0f, 1e-7f);
}

std::shared_ptr<ObjectDetector> open_detector(const std::string& path) {
  return std::make_shared<ObjectDetector>(path, "ovx_detector", std::vector<std::string>{"detection_out"}, 0, 0);
}

TEST(BaseDetector, ReturnsTheObjectsScaledToTheWholeImage) {
  sd_test::TempDir dir;
  // Rows of (image id, class id, score, x1, y1, x2, y2), normalised.
  const Scores rows = {0, 2, 0.9f, 0.1f, 0.2f, 0.5f, 0.6f, 0, 4, 0.7f, 0.0f, 0.0f, 1.0f, 1.0f};
  auto network = open_detector(write_model(dir, "det", "detection_out", "[1, 1, 2, 7]", rows));
  ASSERT_TRUE(network->get_open_status());
  BaseDetector adapter(network);
  std::vector<Entity> objects = adapter.detect(make_frame(640, 480));
  ASSERT_EQ(objects.size(), 2u);
  // The whole frame is the region (0, 0, 639, 479): boxes scale by 639 and 479.
  EXPECT_EQ(objects[0].object_label, "person");
  EXPECT_FLOAT_EQ(objects[0].object_score, 0.9f);
  // Box edges are cut down to whole pixels, not rounded: 0.1 * 639 = 63.9 gives 63, 0.2 * 479 =
  // 95.8 gives 95, 0.5 * 639 = 319.5 gives 319 and 0.6 * 479 = 287.4 gives 287.
  EXPECT_EQ(objects[0].box.left, 63);
  EXPECT_EQ(objects[0].box.top, 95);
  EXPECT_EQ(objects[0].box.right, 319);
  EXPECT_EQ(objects[0].box.bottom, 287);
  EXPECT_EQ(objects[1].object_label, "text");
  EXPECT_EQ(objects[1].box.right, 639);
  EXPECT_EQ(objects[1].box.bottom, 479);
}

TEST(BaseDetector, RefusedFramesFindNothingEvenAfterAFrameThatFoundObjects) {
  sd_test::TempDir dir;
  const Scores rows = {0, 1, 0.9f, 0.1f, 0.1f, 0.4f, 0.4f};
  BaseDetector adapter(open_detector(write_model(dir, "det", "detection_out", "[1, 1, 1, 7]", rows)));
  // This first frame leaves one object behind in the run. If a refused frame returned the previous
  // result, the next two checks would see that object.
  ASSERT_EQ(adapter.detect(make_frame(64, 48)).size(), 1u);
  EXPECT_TRUE(adapter.detect(cv::Mat()).empty());
  EXPECT_TRUE(adapter.detect(cv::Mat(48, 64, CV_8UC1, cv::Scalar(1))).empty());
  EXPECT_EQ(adapter.detect(make_frame(64, 48)).size(), 1u);
}

TEST(BaseDetector, FailedModelsFindNothing) {
  sd_test::TempDir dir;
  const Scores rows = {0, 1, 0.9f, 0.1f, 0.1f, 0.4f, 0.4f};
  // As with the classifier, a model that never opened and one that fails while running must both
  // look like a frame without objects to the caller.
  auto closed = open_detector(
      write_model(dir, "closed", "detection_out", "[1, 1, 1, 7]", rows, ", \"faults\": {\"open\": \"fail\"}"));
  EXPECT_FALSE(closed->get_open_status());
  EXPECT_TRUE(BaseDetector(closed).detect(make_frame(64, 48)).empty());
  auto failing = open_detector(
      write_model(dir, "fail", "detection_out", "[1, 1, 1, 7]", rows, ", \"faults\": {\"execute\": \"fail\"}"));
  EXPECT_TRUE(BaseDetector(failing).detect(make_frame(64, 48)).empty());
}

}  // namespace
