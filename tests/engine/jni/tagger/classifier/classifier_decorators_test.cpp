/*
 * Scripted classifiers stand behind each decorator, so the tests see which images it passes on and
 * how it combines the answers. The crop and flip decorators classify the frame first and a derived
 * image second, then merge the two score vectors. The verified top crop runs a second time only
 * when the frame's top class is listed, and then answers with the crop's scores. The
 * compare-feature decorator instead keeps state between frames and repeats its stored scores while
 * new ones are similar. Queued answers are consumed in call order, so their position in a script
 * matters.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <opencv2/core.hpp>
#include <string>
#include <vector>

#include "support/log_capture.h"
#include "support/random_frame.h"
#include "support/tagger_fakes.h"
#include "tagger/classifier/decorator/classifier_decorator.h"
#include "tagger/classifier/decorator/classifier_decorator_with_textinvalid.h"
#include "tagger/classifier/decorator/classifier_with_center_crop.h"
#include "tagger/classifier/decorator/classifier_with_compare_feature.h"
#include "tagger/classifier/decorator/classifier_with_flip.h"
#include "tagger/classifier/decorator/classifier_with_flip_with_textinvalid.h"
#include "tagger/classifier/decorator/classifier_with_verified_top_crop.h"
#include "tagger/classifier/decorator/classifier_with_verified_top_crop_with_textinvalid.h"
#include "tagger/utils/image_transformer.h"

using namespace tagger_fakes;

namespace {

using Scores = std::vector<float>;

using sd_test::make_frame;

// Size and type are compared first because cv::norm requires them to match. NORM_INF is the
// largest absolute difference over all channels, so 0 means identical pixels. Two empty images of
// the same type count as equal.
bool same_pixels(const cv::Mat& a, const cv::Mat& b) {
  return a.size() == b.size() && a.type() == b.type() && (a.empty() || cv::norm(a, b, cv::NORM_INF) == 0.0);
}

// Decorators that classify a derived image must hand the network a new, packed image.
void expect_new_packed_image(const cv::Mat& derived, const cv::Mat& frame) {
  // Continuity rules out a narrower view of several rows, and the differing start address rules
  // out the frame itself. Together they show that the pixels were copied into storage of their
  // own.
  EXPECT_TRUE(derived.isContinuous());
  EXPECT_NE(derived.data, frame.data);
  EXPECT_EQ(derived.type(), CV_8UC3);
}

TEST(ClassifierDecorator, ForwardsToTheWrappedClassifier) {
  auto inner = std::make_shared<FakeClassifier>(std::vector<Scores>{{0.25f, 0.75f}});
  ClassifierDecorator decorator(inner);
  cv::Mat frame = make_frame(8, 6);
  EXPECT_EQ(decorator.classify(frame), Scores({0.25f, 0.75f}));
  ASSERT_EQ(inner->calls(), 1);
  EXPECT_TRUE(same_pixels(inner->script.seen[0], frame));

  auto inner_ti = std::make_shared<FakeTextInvalidClassifier>(std::vector<Scores>{{0.5f}});
  ClassifierDecorator_with_textinvalid decorator_ti(inner_ti);
  EXPECT_EQ(decorator_ti.classify(frame), Scores({0.5f}));
  EXPECT_EQ(inner_ti->calls(), 1);
}

struct CenterCropCase {
  int cols, rows;
  cv::Rect expected;
};

TEST(ClassifierWithCenterCrop, CutsAQuarterOfEachSideAway) {
  // Each side loses size / 4 in whole numbers. For 7x5 that is 1 on every side, leaving 5x3; for
  // 640x480 it is 160 and 120. A side under 4 loses nothing, so 3x3 stays whole, though it must
  // still come back as a new image.
  const CenterCropCase cases[] = {
      {640, 480, cv::Rect(160, 120, 320, 240)},
      {3, 3, cv::Rect(0, 0, 3, 3)},
      {7, 5, cv::Rect(1, 1, 5, 3)},
      {4, 1, cv::Rect(1, 0, 2, 1)},
  };
  ClassifierWithCenterCrop decorator(std::make_shared<FakeClassifier>());
  for (const CenterCropCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.cols) + "x" + std::to_string(c.rows));
    cv::Mat frame = make_frame(c.cols, c.rows);
    cv::Mat crop = decorator.get_image_center_cropped(frame);
    EXPECT_TRUE(same_pixels(crop, frame(c.expected)));
    expect_new_packed_image(crop, frame);
  }
  EXPECT_TRUE(decorator.get_image_center_cropped(cv::Mat()).empty());
}

TEST(ClassifierWithCenterCrop, KeepsTheLargerScoreOfFrameAndCentre) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // The first vector answers the full frame and the second its centre. The NaN sits once on each
  // side, because a comparison with NaN is false and the result then depends on which operand is
  // kept by default.
  auto inner = std::make_shared<FakeClassifier>(std::vector<Scores>{{0.1f, 0.6f, nan, 0.3f}, {0.4f, 0.2f, 0.9f, nan}});
  ClassifierWithCenterCrop decorator(inner);
  cv::Mat frame = make_frame(40, 20);
  Scores out = decorator.classify(frame);
  ASSERT_EQ(out.size(), 4u);
  EXPECT_EQ(out[0], 0.4f);
  EXPECT_EQ(out[1], 0.6f);
  EXPECT_TRUE(std::isnan(out[2]));  // a NaN on either side keeps the first score
  EXPECT_EQ(out[3], 0.3f);
  ASSERT_EQ(inner->calls(), 2);
  EXPECT_TRUE(same_pixels(inner->script.seen[0], frame));
  // For 40x20 the margins are 10 and 5, which leaves the 20x10 centre.
  EXPECT_TRUE(same_pixels(inner->script.seen[1], frame(cv::Rect(10, 5, 20, 10))));
}

// The second classification of a decorator may fail while the first succeeded.
TEST(ClassifierCombiningDecorators, ShorterOrFailedSecondClassificationKeepsTheRestOfTheFirst) {
  {
    auto inner = std::make_shared<FakeClassifier>(std::vector<Scores>{{0.1f, 0.2f, 0.3f}, {0.5f}});
    // Only entry 0 exists in both vectors, so it becomes max(0.1, 0.5) = 0.5. Entries 1 and 2 are
    // taken from the frame's scores.
    EXPECT_EQ(ClassifierWithCenterCrop(inner).classify(make_frame(8, 8)), Scores({0.5f, 0.2f, 0.3f}));
  }
  {
    auto inner = std::make_shared<FakeClassifier>(std::vector<Scores>{{0.1f, 0.2f, 0.3f}, {0.5f}});
    // Entry 0 averages to (0.1 + 0.5) / 2 = 0.3. The entries without a partner are not halved,
    // which would otherwise make them look less likely.
    EXPECT_EQ(ClassifierWithFlip(inner).classify(make_frame(8, 8)), Scores({0.3f, 0.2f, 0.3f}));
  }
  {
    auto inner = std::make_shared<FakeTextInvalidClassifier>(std::vector<Scores>{{0.1f, 0.2f}, {}});
    EXPECT_EQ(ClassifierWithFlip_with_textinvalid(inner).classify(make_frame(8, 8)), Scores({0.1f, 0.2f}));
  }
  // A failed first classification: the second still runs, the answer stays empty.
  auto inner = std::make_shared<FakeClassifier>(std::vector<Scores>{{}, {0.5f, 0.5f}});
  EXPECT_TRUE(ClassifierWithCenterCrop(inner).classify(make_frame(8, 8)).empty());
  EXPECT_EQ(inner->calls(), 2);
  auto inner_flip = std::make_shared<FakeClassifier>(std::vector<Scores>{{}, {0.5f, 0.5f}});
  EXPECT_TRUE(ClassifierWithFlip(inner_flip).classify(make_frame(8, 8)).empty());
  EXPECT_EQ(inner_flip->calls(), 2);
}

TEST(ClassifierWithFlip, AveragesFrameAndMirrorImage) {
  auto inner = std::make_shared<FakeClassifier>(std::vector<Scores>{{0.2f, 0.7f, 0.1f}, {0.4f, 0.1f, 0.1f}});
  ClassifierWithFlip decorator(inner);
  cv::Mat frame = make_frame(9, 4);
  // The expected values repeat the sum-then-halve arithmetic in float so they can be compared
  // exactly. The equal scores of 0.1 come back as 0.1, since doubling and halving a float loses
  // nothing here.
  EXPECT_EQ(decorator.classify(frame), Scores({(0.2f + 0.4f) * 0.5f, (0.7f + 0.1f) * 0.5f, 0.1f}));
  ASSERT_EQ(inner->calls(), 2);
  cv::Mat mirrored;
  cv::flip(frame, mirrored, 1);
  EXPECT_TRUE(same_pixels(inner->script.seen[1], mirrored));
  // The mirror image of column 0 is the last column.
  EXPECT_EQ(inner->script.seen[1].at<cv::Vec3b>(2, 0), frame.at<cv::Vec3b>(2, 8));
}

TEST(ClassifierWithFlip, MirrorImageIsANewPackedImage) {
  cv::Mat parent = make_frame(20, 10);
  cv::Mat view = parent(cv::Rect(3, 2, 9, 5));  // rows not packed
  ClassifierWithFlip plain(std::make_shared<FakeClassifier>());
  ClassifierWithFlip_with_textinvalid twin(std::make_shared<FakeTextInvalidClassifier>());
  // The loop copies only image headers, so the checks still look at the pixel storage that each
  // decorator returned.
  for (cv::Mat mirrored : {plain.get_image_flipped(view), twin.get_image_flipped(view)}) {
    expect_new_packed_image(mirrored, parent);
    cv::Mat expected;
    cv::flip(view, expected, 1);
    EXPECT_TRUE(same_pixels(mirrored, expected));
  }
}

TEST(ClassifierWithFlip, MirrorsEachFrameIntoOneBufferUnlessTheLastMirrorIsStillHeld) {
  ClassifierWithFlip plain(std::make_shared<FakeClassifier>());
  ClassifierWithFlip_with_textinvalid twin(std::make_shared<FakeTextInvalidClassifier>());
  const cv::Mat first = make_frame(20, 10);
  const cv::Mat second = make_frame(20, 10);
  // A generic lambda is used because the two flip decorators are separate types with the same
  // method, and both must follow the same buffer rule.
  auto check = [&](auto& decorator) {
    // The returned image is a temporary that dies at the end of this statement, which releases the
    // decorator's buffer for reuse. Only the address is kept, to be compared and not read through.
    const uchar* kept = decorator.get_image_flipped(first).data;
    EXPECT_EQ(decorator.get_image_flipped(second).data, kept);  // released, so written again
    // Holding this image keeps a second reference to the buffer. The next flip must therefore
    // allocate new storage, or it would overwrite pixels a caller still uses; the clone records
    // them so that a change would be noticed.
    const cv::Mat held = decorator.get_image_flipped(first);
    const cv::Mat copy = held.clone();
    const cv::Mat next = decorator.get_image_flipped(second);
    EXPECT_NE(next.data, held.data);
    EXPECT_TRUE(same_pixels(held, copy));
    cv::Mat expected;
    cv::flip(second, expected, 1);
    EXPECT_TRUE(same_pixels(next, expected));
  };
  check(plain);
  check(twin);
}

TEST(ClassifierWithFlip, MirrorInvariantScoresComeBackUnchanged) {
  // Scores that depend only on the image's content, not its orientation.
  auto inner = std::make_shared<FakeClassifier>();
  // The channel means are the same for a frame and its mirror, so both runs give equal scores and
  // averaging x with x must return exactly x.
  inner->script.fn = [](const cv::Mat& image) {
    cv::Scalar mean = cv::mean(image);
    return Scores({static_cast<float>(mean[0] / 255.0), static_cast<float>(mean[2] / 255.0), 0.125f});
  };
  cv::Mat frame = make_frame(16, 8);
  Scores direct = inner->classify(frame);
  EXPECT_EQ(ClassifierWithFlip(inner).classify(frame), direct);

  auto inner_ti = std::make_shared<FakeTextInvalidClassifier>();
  inner_ti->script.fn = inner->script.fn;
  EXPECT_EQ(ClassifierWithFlip_with_textinvalid(inner_ti).classify(frame), direct);
}

// The expected box uses inclusive corners in the order left, top, right, bottom, unlike cv::Rect
// with its width and height. The last column of a 640-wide frame is thus 639.
struct TopCropCase {
  int cols, rows;
  Rectangle expected;
};

TEST(ClassifierWithVerifiedTopCrop, TopCropBoxKeepsTheUpperMiddleOfTheFrame) {
  // The boxes match 0.1 and 0.9 of the last column and 0.65 of the last row, cut to whole numbers.
  // For 640x480, 0.1 * 639 = 63.9 gives 63, 0.9 * 639 = 575.1 gives 575 and 0.65 * 479 = 311.35
  // gives 311.
  const TopCropCase cases[] = {
      {640, 480, Rectangle(63, 0, 575, 311)},
      {1440, 1080, Rectangle(143, 0, 1295, 701)},
      {10, 10, Rectangle(0, 0, 8, 5)},
  };
  ClassifierWithVerifiedTopCrop decorator(std::make_shared<FakeClassifier>(), {1});
  ClassifierWithVerifiedTopCrop_with_textinvalid twin(std::make_shared<FakeTextInvalidClassifier>(), {1});
  for (const TopCropCase& c : cases) {
    const std::string trace = std::to_string(c.cols) + "x" + std::to_string(c.rows);
    SCOPED_TRACE(trace);
    cv::Mat frame = make_frame(c.cols, c.rows);
    cv::Mat expected_out;
    cv::Mat expected = get_expanded_image_crop(frame, c.expected, expected_out);
    const std::string line = "QK Debug: Image cropped from (0, 0, " + std::to_string(c.cols - 1) + ", " +
                             std::to_string(c.rows - 1) + ") to (" + std::to_string(c.expected.left) + ", " +
                             std::to_string(c.expected.top) + ", " + std::to_string(c.expected.right) + ", " +
                             std::to_string(c.expected.bottom) + ")";
    sd_test::LogCapture log;
    cv::Mat crop = decorator.get_top_cropped(frame);
    cv::Mat twin_crop = twin.get_top_cropped(frame);
    EXPECT_TRUE(same_pixels(crop, expected));
    EXPECT_TRUE(same_pixels(twin_crop, expected));
    expect_new_packed_image(crop, frame);
    // One line comes from each decorator. The logged source box ends at cols - 1 and rows - 1,
    // since its corners are inclusive too.
    EXPECT_EQ(log.count(line), 2);
    // Each class logs under its own source file's name.
    int plain_lines = 0;
    int twin_lines = 0;
    for (const auto& l : log.lines()) {
      if (sd_test::LogCapture::strip_prefix(l.message) != line) continue;
      // rfind with position 0 tests for a prefix. The colon belongs to the pattern: without it,
      // the shorter file name would also match lines logged by the text-invalid twin.
      if (l.message.rfind("classifier_with_verified_top_crop: ", 0) == 0) ++plain_lines;
      if (l.message.rfind("classifier_with_verified_top_crop_with_textinvalid: ", 0) == 0) ++twin_lines;
    }
    EXPECT_EQ(plain_lines, 1);
    EXPECT_EQ(twin_lines, 1);
  }
}

TEST(ClassifierWithVerifiedTopCrop, UnlistedTopClassAnswersTheFrameWithOneRun) {
  // The top class is 1 with 0.6, which is not in the list {0, 2}. The second vector is queued only
  // so that an unwanted run on the crop would change the answer.
  auto inner = std::make_shared<FakeClassifier>(std::vector<Scores>{{0.1f, 0.6f, 0.3f}, {0.9f, 0.0f, 0.1f}});
  ClassifierWithVerifiedTopCrop decorator(inner, {0, 2});
  sd_test::LogCapture log;
  EXPECT_EQ(decorator.classify(make_frame(64, 48)), Scores({0.1f, 0.6f, 0.3f}));
  EXPECT_EQ(inner->calls(), 1);
  // The crop step logs its box, so an empty log confirms that no crop was even prepared.
  EXPECT_TRUE(log.texts().empty());
}

TEST(ClassifierWithVerifiedTopCrop, ListedTopClassAnswersTheTopCropInstead) {
  cv::Mat frame = make_frame(64, 48);
  const Scores frame_scores = {0.1f, 0.6f, 0.6f};  // a tie: the first of the two is the top class
  const Scores crop_scores = {0.8f, 0.1f, 0.1f};
  {
    auto inner = std::make_shared<FakeClassifier>(std::vector<Scores>{frame_scores, crop_scores});
    // With class 1 listed, the tie at 0.6 resolves to index 1 and triggers the crop. Listing only
    // class 2 below leaves the frame's scores in place, which proves that the later of two equal
    // scores is not chosen.
    ClassifierWithVerifiedTopCrop decorator(inner, {1});
    EXPECT_EQ(decorator.classify(frame), crop_scores);
    ASSERT_EQ(inner->calls(), 2);
    EXPECT_TRUE(same_pixels(inner->script.seen[1], decorator.get_top_cropped(frame)));
  }
  {
    auto inner = std::make_shared<FakeClassifier>(std::vector<Scores>{frame_scores, crop_scores});
    EXPECT_EQ(ClassifierWithVerifiedTopCrop(inner, {2}).classify(frame), frame_scores);
    EXPECT_EQ(inner->calls(), 1);
  }
  {
    auto inner = std::make_shared<FakeTextInvalidClassifier>(std::vector<Scores>{frame_scores, crop_scores});
    ClassifierWithVerifiedTopCrop_with_textinvalid twin(inner, {1});
    EXPECT_EQ(twin.classify(frame), crop_scores);
    EXPECT_EQ(inner->calls(), 2);
  }
}

TEST(ClassifierWithVerifiedTopCrop, EmptyClassificationCountsAsTopClassZero) {
  // With no scores the top index is 0, so listing class 0 leads to a second run and its 0.3
  // becomes the answer. With only class 5 listed, the empty result is returned after one run.
  auto listed = std::make_shared<FakeClassifier>(std::vector<Scores>{{}, {0.3f}});
  EXPECT_EQ(ClassifierWithVerifiedTopCrop(listed, {0}).classify(make_frame(32, 24)), Scores({0.3f}));
  EXPECT_EQ(listed->calls(), 2);
  auto unlisted = std::make_shared<FakeClassifier>(std::vector<Scores>{{}, {0.3f}});
  EXPECT_TRUE(ClassifierWithVerifiedTopCrop(unlisted, {5}).classify(make_frame(32, 24)).empty());
  EXPECT_EQ(unlisted->calls(), 1);
}

TEST(ClassifierDecorators, StackAsTheTaggersBuildThem) {
  // A mirror decorator over a verified top crop: frame, its top crop, the mirror image, its top crop.
  auto inner = std::make_shared<FakeTextInvalidClassifier>(
      std::vector<Scores>{{0.2f, 0.8f}, {0.6f, 0.4f}, {0.1f, 0.9f}, {0.2f, 0.8f}});
  auto top = std::make_shared<ClassifierWithVerifiedTopCrop_with_textinvalid>(inner, std::vector<int>{1});
  std::shared_ptr<BaseClassifier_with_textinvalid> stacked = std::make_shared<ClassifierWithFlip_with_textinvalid>(top);
  Scores out = stacked->classify(make_frame(64, 48));
  EXPECT_EQ(inner->calls(), 4);
  // Both the frame and its mirror have top class 1, so each is replaced by its crop's scores,
  // {0.6, 0.4} and {0.2, 0.8}. The outer decorator averages those to {0.4, 0.6}; the full-image
  // scores do not enter the result.
  EXPECT_EQ(out, Scores({(0.6f + 0.2f) * 0.5f, (0.4f + 0.8f) * 0.5f}));
}

// For unit vectors the cosine similarity is the cosine of the angle between them, so the tests can
// set an exact similarity by choosing angles. The third entry stays 0 and has no effect.
Scores unit_at_angle(double radians) {
  return {static_cast<float>(std::cos(radians)), static_cast<float>(std::sin(radians)), 0.0f};
}

TEST(ClassifierWithCompareFeature, HoldsTheScoresWhileFramesStaySimilar) {
  const Scores s1 = unit_at_angle(0.0);
  // The vectors lie at about 0, 46, -60 and -10 degrees. s2 and s3 are on opposite sides of s1, so
  // comparing s3 with s2 would give about -0.27 and not the 0.5 expected against s1.
  const Scores s2 = unit_at_angle(std::acos(0.7));                     // similarity 0.7 to s1
  const Scores s3 = unit_at_angle(-std::acos(0.5));                    // similarity 0.5 to s1
  const Scores s4 = unit_at_angle(-std::acos(0.5) + std::acos(0.65));  // 0.65 to s3
  auto inner = std::make_shared<FakeClassifier>(std::vector<Scores>{s1, s2, s3, s4});
  ClassifierWithCompareFeature decorator(inner);
  cv::Mat frame = make_frame(8, 8);

  sd_test::LogCapture log;
  EXPECT_EQ(decorator.classify(frame), s1);
  EXPECT_EQ(log.count("Brell Debug: ClassifierWithCompareFeature classify"), 1);
  EXPECT_FALSE(log.contains("cosine_similarity"));  // nothing stored yet

  log.clear();
  // The wrapped classifier returned s2 here, but 0.7 is above the limit, so the caller gets the
  // stored s1 again and s1 stays the reference.
  EXPECT_EQ(decorator.classify(frame), s1);
  EXPECT_TRUE(log.has("Brell Debug: cosine_similarity 0.700000"));
  EXPECT_TRUE(log.has("Brell Debug: cosine_similar!! Pass"));

  // Compared with the kept s1, not with s2.
  log.clear();
  EXPECT_EQ(decorator.classify(frame), s3);
  EXPECT_TRUE(log.has("Brell Debug: cosine_similarity 0.500000"));
  EXPECT_FALSE(log.contains("Pass"));

  // s3 is the new reference.
  EXPECT_EQ(decorator.classify(frame), s3);
  EXPECT_EQ(inner->calls(), 4);
}

TEST(ClassifierWithCompareFeature, ZeroVectorIsSimilarToNothing) {
  ClassifierWithCompareFeature decorator(std::make_shared<FakeClassifier>());
  const Scores zero = {0.0f, 0.0f, 0.0f};
  const Scores other = {0.2f, 0.3f, 0.5f};
  sd_test::LogCapture log;
  // check_prev_featuremap is called directly, so no classifier runs. The first vector has nothing
  // to be compared with and is stored as it is.
  EXPECT_EQ(decorator.check_prev_featuremap(zero), zero);
  EXPECT_EQ(decorator.check_prev_featuremap(other), other);
  // A zero vector has length 0, so a plain cosine would divide zero by zero. The similarity is
  // reported as 0 instead, which makes the new scores replace the reference, whichever of the two
  // vectors is the zero one.
  EXPECT_TRUE(log.has("Brell Debug: cosine_similarity 0.000000"));
  EXPECT_EQ(decorator.check_prev_featuremap(zero), zero);
  EXPECT_FALSE(log.contains("Pass"));
}

TEST(ClassifierWithCompareFeature, ThresholdComparesTheFloatSimilarityWithTheDoubleLimit) {
  // (1, 0) against (3, 4): the similarity is the float 3/5, just above the double 0.6, so it passes.
  ClassifierWithCompareFeature passes(std::make_shared<FakeClassifier>());
  passes.check_prev_featuremap({1.0f, 0.0f});
  // Getting (1, 0) back, and not the new (3, 4), shows that the comparison passed. A float 0.6 is
  // about 0.60000002, so it exceeds the double limit by a tiny margin.
  EXPECT_EQ(passes.check_prev_featuremap({3.0f, 4.0f}), Scores({1.0f, 0.0f}));
  // A hair below 0.6 does not.
  ClassifierWithCompareFeature fails(std::make_shared<FakeClassifier>());
  fails.check_prev_featuremap({1.0f, 0.0f});
  // Here the similarity is about 0.59999, so the new scores are returned and become the reference.
  EXPECT_EQ(fails.check_prev_featuremap({2.9999f, 4.0f}), Scores({2.9999f, 4.0f}));
}

TEST(ClassifierWithCompareFeature, ShorterNewScoresAreComparedOverTheirLength) {
  ClassifierWithCompareFeature decorator(std::make_shared<FakeClassifier>());
  decorator.check_prev_featuremap({0.5f, 0.5f, 0.5f, 0.5f});
  // A failed classification is similar to nothing and becomes the reference.
  sd_test::LogCapture log;
  EXPECT_TRUE(decorator.check_prev_featuremap({}).empty());
  EXPECT_TRUE(log.has("Brell Debug: cosine_similarity 0.000000"));
  decorator.check_prev_featuremap({0.5f, 0.5f, 0.5f, 0.5f});
  // Over the common two entries the vectors point the same way.
  EXPECT_EQ(decorator.check_prev_featuremap({0.4f, 0.4f}), Scores({0.5f, 0.5f, 0.5f, 0.5f}));
}

}  // namespace
