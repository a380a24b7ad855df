/*
 * Checks how a detector's raw rows become entities: fractional corners are scaled to the region,
 * truncated and clamped, and the class number is looked up in a label document for its cluster
 * name. Two layouts are covered, plain rows that begin with the corners and tensor rows that carry
 * class and score before them. The first tests pass a label source that counts its calls, which
 * shows when the document is read. The tests on shipped labels leave that argument out and repeat
 * conversions, also from several threads. Captured log lines are compared because a conversion
 * that reads the labels lists their tags.
 */
#include "net/ObjectDetector_utils.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "support/log_capture.h"

namespace {

// A label document of the shipped shape whose cluster names differ from the tag names, so the
// tests can tell which of the two names an entity carries.
const char* const kLabels = R"({"tags": [
  {"tag_name": "object", "tag_id": 1, "threshold": 0.3, "cluster_name": "thing", "cluster_id": 1},
  {"tag_name": "person", "tag_id": 2, "threshold": 0.3, "cluster_name": "person", "cluster_id": 2},
  {"tag_name": "head", "tag_id": 3, "threshold": 0.3, "cluster_name": "head", "cluster_id": 3},
  {"tag_name": "text", "tag_id": 4, "threshold": 0.3, "cluster_name": "text", "cluster_id": 4},
  {"tag_name": "text_invalid", "tag_id": 5, "threshold": 0.3, "cluster_name": "text", "cluster_id": 4}
]})";

// The function returned by fn() points back to this object, so the object must outlive the
// conversion. One call counts as one reading of the document.
struct LabelSource {
  int calls = 0;
  std::function<nlohmann::json()> fn() {
    return [this] {
      ++calls;
      return nlohmann::json::parse(kLabels);
    };
  }
};

// Only the corners are compared. Width and height are left to the tests, since clamping a box does
// not update them.
void expect_box(const Rectangle& b, int l, int t, int r, int bo) {
  EXPECT_EQ(b.left, l);
  EXPECT_EQ(b.top, t);
  EXPECT_EQ(b.right, r);
  EXPECT_EQ(b.bottom, bo);
}

TEST(ConvertVector2d, ScalesTruncatesAndNamesByClusterName) {
  LabelSource labels;
  // A row holds left, top, right, bottom, score and class, in that order, with the class stored as
  // a float.
  std::vector<std::vector<float>> rows = {{0.1f, 0.2f, 0.5f, 0.9f, 0.8f, 2.0f}, {0.0f, 0.0f, 0.5f, 0.5f, 0.4f, 1.9f}};
  sd_test::LogCapture log;
  const std::vector<Entity> e = convert_vector_2d_to_entities(rows, 639, 479, labels.fn());
  ASSERT_EQ(e.size(), 2u);
  EXPECT_EQ(e[0].object_label, "person");
  EXPECT_EQ(e[0].object_score, 0.8f);
  // Fractions are multiplied by 639 and 479 and then cut: 63.9 gives 63, 95.8 gives 95, 319.5
  // gives 319 and 431.1 gives 431. Rounding to nearest would change the first three.
  expect_box(e[0].box, 63, 95, 319, 431);
  // Both edges belong to the box, so the width is 319 - 63 + 1 = 257 and the height 431 - 95 + 1 =
  // 337.
  EXPECT_EQ(e[0].box.width, 257);
  EXPECT_EQ(e[0].box.height, 337);
  // 1.9 truncates to class 1, named by its cluster.
  EXPECT_EQ(e[1].object_label, "thing");
  // Nothing else of the entity is set.
  EXPECT_EQ(e[0].display_string, "none");
  EXPECT_EQ(e[0].score, -1.0f);
  EXPECT_EQ(e[0].top_baseline_tag, "none");
  // The document is read once per conversion, not once per row.
  EXPECT_EQ(labels.calls, 1);
  const std::vector<std::string> expected = {"TQ Debug: cluster tag: object", "TQ Debug: cluster tag: person",
                                             "TQ Debug: cluster tag: head", "TQ Debug: cluster tag: text",
                                             "TQ Debug: cluster tag: text_invalid"};
  // The log lists tag names, whereas entities carry cluster names: class 1 is logged as "object"
  // but labelled "thing".
  EXPECT_EQ(log.texts(), expected);
}

TEST(ConvertVector2d, CornersAreClampedIntoTheRegion) {
  struct Case {
    std::vector<float> row;
    int l, t, r, b;
  };
  const float inf = std::numeric_limits<float>::infinity();
  // All the rows use class 4, which the document knows, so none is dropped for its label. In the
  // first, 1.2 * 639 is about 766 and is pulled back to 639. In the last, the NaN becomes 0.
  const std::vector<Case> cases = {
      {{-0.1f, 0.2f, 1.2f, 0.9f, 0.5f, 4}, 0, 95, 639, 431},
      {{1.5f, 1.5f, 2.0f, 3.0f, 0.5f, 4}, 639, 479, 639, 479},  // entirely outside: a box on the edge
      {{-2.0f, -1.0f, -0.5f, -0.1f, 0.5f, 4}, 0, 0, 0, 0},
      // Garbage coordinates saturate instead of overflowing the integer conversion.
      {{-inf, std::nanf(""), 1e30f, inf, 0.5f, 4}, 0, 0, 639, 479},
  };
  LabelSource labels;
  for (const Case& c : cases) {
    std::vector<std::vector<float>> rows = {c.row};
    const std::vector<Entity> e = convert_vector_2d_to_entities(rows, 639, 479, labels.fn());
    ASSERT_EQ(e.size(), 1u);
    expect_box(e[0].box, c.l, c.t, c.r, c.b);
  }
}

TEST(ConvertVector2d, UnknownClassesAndShortRowsAreDropped) {
  LabelSource labels;
  // The document knows ids 1 to 5, so classes 0 and 6 are dropped, as is the row of five values,
  // which has no class. Class 5 and the class 3 row remain, in input order.
  std::vector<std::vector<float>> rows = {
      {0.1f, 0.1f, 0.2f, 0.2f, 0.9f, 0.0f}, {0.1f, 0.1f, 0.2f, 0.2f, 0.9f, 6.0f},  {0.1f, 0.1f, 0.2f, 0.2f, 0.9f, 5.0f},
      {0.1f, 0.1f, 0.2f, 0.2f, 0.9f},       {0.1f, 0.1f, 0.2f, 0.2f, 0.05f, 3.0f},  // no threshold here
  };
  const std::vector<Entity> e = convert_vector_2d_to_entities(rows, 100, 100, labels.fn());
  ASSERT_EQ(e.size(), 2u);
  // The tag with id 5 is text_invalid, but its cluster is text, and the cluster name is what the
  // entity gets.
  EXPECT_EQ(e[0].object_label, "text");
  EXPECT_EQ(e[1].object_label, "head");
  EXPECT_EQ(e[1].object_score, 0.05f);
}

TEST(ConvertVector2d, NoRowsStillReadsTheDocument) {
  LabelSource labels;
  std::vector<std::vector<float>> rows;
  sd_test::LogCapture log;
  EXPECT_TRUE(convert_vector_2d_to_entities(rows, 100, 100, labels.fn()).empty());
  EXPECT_EQ(labels.calls, 1);
  // These are the five tag lines, written even when there is nothing to convert.
  EXPECT_EQ(log.texts().size(), 5u);
}

TEST(ConvertTensor3d, RowsOfSevenValuesInOrder) {
  LabelSource labels;
  // Eight values a row: the eighth is ignored, and row i starts at i * 8.
  std::vector<float> v = {0,    2,    0.9f, 0.1f, 0.2f, 0.5f, 0.9f, 77,   0,    4,    0.6f, 0.0f,
                          0.0f, 1.0f, 1.0f, 77,   0,    -1,   0.6f, 0.0f, 0.0f, 1.0f, 1.0f, 77};
  Tensor3D<float> t{v.data(), 1, 3, 8};
  // Within a row, index 1 is the class, index 2 the score and indices 3 to 6 the corners. The
  // second row starts at v[8], so its class is v[9] = 4 and its corners 0, 0, 1, 1 cover the whole
  // region.
  const std::vector<Entity> e = convert_tensor_3d_to_entities(t, 639, 479, labels.fn());
  // Among other rows, a class of -1 drops only its own row.
  ASSERT_EQ(e.size(), 2u);
  EXPECT_EQ(e[0].object_label, "person");
  EXPECT_EQ(e[0].object_score, 0.9f);
  expect_box(e[0].box, 63, 95, 319, 431);
  EXPECT_EQ(e[1].object_label, "text");
  expect_box(e[1].box, 0, 0, 639, 479);
}

TEST(ConvertTensor3d, ALoneNoDetectionRowReadsNothing) {
  LabelSource labels;
  std::vector<float> v = {0, -1, 0, 0, 0, 0, 0};
  Tensor3D<float> t{v.data(), 1, 1, 7};
  sd_test::LogCapture log;
  EXPECT_TRUE(convert_tensor_3d_to_entities(t, 639, 479, labels.fn()).empty());
  EXPECT_EQ(labels.calls, 0);
  EXPECT_TRUE(log.texts().empty());
  // -1.5 truncates to -1 as well; -0.5 truncates to 0, an unknown class, after reading the document.
  v[1] = -1.5f;
  EXPECT_TRUE(convert_tensor_3d_to_entities(t, 639, 479, labels.fn()).empty());
  EXPECT_EQ(labels.calls, 0);
  v[1] = -0.5f;
  EXPECT_TRUE(convert_tensor_3d_to_entities(t, 639, 479, labels.fn()).empty());
  EXPECT_EQ(labels.calls, 1);
}

TEST(ConvertTensor3d, ShortRowsAreRefused) {
  LabelSource labels;
  std::vector<float> v = {0, 2, 0.9f, 0.1f, 0.2f, 0.5f, 0, 2, 0.9f, 0.1f, 0.2f, 0.5f};
  Tensor3D<float> t{v.data(), 1, 2, 6};
  sd_test::LogCapture log;
  // Six values end before the bottom corner at index 6. The tensor is refused before the labels
  // are read, although its classes are valid.
  EXPECT_TRUE(convert_tensor_3d_to_entities(t, 639, 479, labels.fn()).empty());
  EXPECT_EQ(labels.calls, 0);
  EXPECT_TRUE(log.contains("detection output rows of 6 values"));
}

TEST(CheckCornerCases, ClampsCornersButNotTheSizeFields) {
  Rectangle box(-5, -3, 700, 500);
  int w = 639;
  int h = 479;
  check_corner_cases(box, w, h);
  expect_box(box, 0, 0, 639, 479);
  // The size still describes the box before clamping, 700 + 5 + 1 = 706, while the corners now
  // span 640 pixels. Code that needs the clamped size has to work it out from the corners.
  EXPECT_EQ(box.width, 706);
  EXPECT_EQ(box.height, 504);
  Rectangle inside(10, 20, 30, 40);
  check_corner_cases(inside, w, h);
  expect_box(inside, 10, 20, 30, 40);
  // Left above the width is pulled to the width as well; top below 0 to 0.
  Rectangle past(650, -1, 660, 490);
  check_corner_cases(past, w, h);
  expect_box(past, 639, 0, 639, 479);
}

}  // namespace

namespace {

TEST(ShippedLabels, EachDetectorClassIsItsOwnCluster) {
  std::vector<std::vector<float>> rows;
  // The ids run one past each end of the known range, so the seven rows must yield five entities.
  for (int id = 0; id <= 6; ++id) rows.push_back({0.1f, 0.1f, 0.2f, 0.2f, 0.5f, static_cast<float>(id)});
  sd_test::LogCapture log;
  const std::vector<Entity> e = convert_vector_2d_to_entities(rows, 100, 100);
  ASSERT_EQ(e.size(), 5u);
  const std::vector<std::string> names = {"object", "person", "head", "text", "text_invalid"};
  for (size_t i = 0; i < names.size(); ++i) {
    EXPECT_EQ(e[i].object_label, names[i]);
    EXPECT_TRUE(log.has("TQ Debug: cluster tag: " + names[i]));
  }
  std::vector<float> v = {0, 3, 0.7f, 0.25f, 0.5f, 0.75f, 1.0f};
  Tensor3D<float> t{v.data(), 1, 1, 7};
  const std::vector<Entity> h = convert_tensor_3d_to_entities(t, 200, 100);
  ASSERT_EQ(h.size(), 1u);
  EXPECT_EQ(h[0].object_label, "head");
  // On a 200 x 100 region the corners 0.25, 0.5, 0.75 and 1.0 give 50, 50, 150 and 100 exactly.
  expect_box(h[0].box, 50, 50, 150, 100);
}

}  // namespace

namespace {

// The shipped label document is read once; each conversion must still name its rows the same way
// and log its five tag lines, whichever conversion came first and from whichever thread.
TEST(ShippedLabels, EveryConversionLogsTheTagsAndNamesAlike) {
  const std::vector<std::string> tag_lines = {"TQ Debug: cluster tag: object", "TQ Debug: cluster tag: person",
                                              "TQ Debug: cluster tag: head", "TQ Debug: cluster tag: text",
                                              "TQ Debug: cluster tag: text_invalid"};
  std::vector<std::vector<float>> rows = {{0.1f, 0.2f, 0.5f, 0.9f, 0.8f, 2.0f}, {0.0f, 0.0f, 1.0f, 1.0f, 0.4f, 5.0f}};
  std::vector<float> v = {0, 4, 0.7f, 0.25f, 0.5f, 0.75f, 1.0f};
  Tensor3D<float> t{v.data(), 1, 1, 7};
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    sd_test::LogCapture log;
    const std::vector<Entity> e = convert_vector_2d_to_entities(rows, 639, 479);
    ASSERT_EQ(e.size(), 2u);
    EXPECT_EQ(e[0].object_label, "person");
    expect_box(e[0].box, 63, 95, 319, 431);
    EXPECT_EQ(e[1].object_label, "text_invalid");
    EXPECT_EQ(log.texts(), tag_lines);
    // Clearing the log lets the tensor conversion be checked for its own five lines, with none
    // left over from the vector conversion.
    log.clear();
    const std::vector<Entity> h = convert_tensor_3d_to_entities(t, 200, 100);
    ASSERT_EQ(h.size(), 1u);
    EXPECT_EQ(h[0].object_label, "text");
    EXPECT_EQ(log.texts(), tag_lines);
  }
}

TEST(ShippedLabels, ConcurrentConversionsAgree) {
  constexpr int kThreads = 4;
  sd_test::LogCapture log;
  // The outer vector gets its full size before any thread starts, and thread k appends only to
  // element k, so the threads need no lock.
  std::vector<std::vector<std::string>> labels(kThreads);
  std::vector<std::thread> threads;
  for (int k = 0; k < kThreads; ++k) {
    threads.emplace_back([&labels, k] {
      std::vector<std::vector<float>> rows;
      for (int id = 0; id <= 6; ++id) rows.push_back({0.1f, 0.1f, 0.2f, 0.2f, 0.5f, static_cast<float>(id)});
      for (int round = 0; round < 20; ++round) {
        for (const Entity& e : convert_vector_2d_to_entities(rows, 100, 100)) labels[k].push_back(e.object_label);
      }
    });
  }
  // The results may be read only after every thread has been joined.
  for (std::thread& th : threads) th.join();
  std::vector<std::string> expected;
  for (int round = 0; round < 20; ++round) {
    for (const char* name : {"object", "person", "head", "text", "text_invalid"}) expected.push_back(name);
  }
  for (int k = 0; k < kThreads; ++k) EXPECT_EQ(labels[k], expected) << k;
  // Each conversion logs the head tag once, so 4 threads with 20 rounds give 80 lines. Fewer would
  // mean that a conversion relied on labels read by another and skipped its own lines.
  EXPECT_EQ(log.count("TQ Debug: cluster tag: head"), kThreads * 20);
}

}  // namespace
