/*
 * Checks the helpers that measure, filter and rank detected boxes before they are used as regions.
 * The filters drop boxes that are too small, contain others or fill the frame, and the rankings
 * pick a few boxes by distance to the centre or, in the HQ variant, by centre coverage,
 * confidence, size and image contrast. Entities carry distinct labels, so a result is compared as
 * a list of labels that shows both what survived and in which order. Box corners are inclusive
 * throughout, so a box from 0 to 99 has 100 pixels per side.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include <opencv2/core.hpp>

#include "tagger/utils/ROIUtils.h"

namespace {

// The label identifies the entity in the results. It can also matter to the code under test, as
// "person" does in remove_bigger_boxes.
Entity roi(const std::string& label, int left, int top, int right, int bottom, float score = 0.5f) {
  Entity e;
  e.object_label = label;
  e.object_score = score;
  e.box = Rectangle(left, top, right, bottom);
  return e;
}

std::vector<std::string> labels(const std::vector<Entity>& v) {
  std::vector<std::string> out;
  for (const Entity& e : v) out.push_back(e.object_label);
  return out;
}

using Labels = std::vector<std::string>;

}  // namespace

TEST(ROIUtilsOverlap, ShareOfTheSecondBoxInsideTheFirst) {
  struct Case {
    const char* name;
    Rectangle a, b;
    float want;
  };
  // The measure is not symmetric: the shared area is divided by the area of the second box. A 10 x
  // 10 box within 100 x 100 gives 1, and swapped it gives 100 / 10000 = 0.01. SharedEdge has one
  // common column of 10 pixels in an 11 x 10 box, while boxes that merely adjoin, 9 next to 10,
  // share nothing. An inverted second box gives 0.
  const std::vector<Case> cases = {
      {"Inside", {0, 0, 99, 99}, {10, 10, 19, 19}, 1.0f},          {"Swapped", {10, 10, 19, 19}, {0, 0, 99, 99}, 0.01f},
      {"SharedEdge", {0, 0, 9, 9}, {9, 0, 19, 9}, 10.0f / 110.0f}, {"Disjoint", {0, 0, 9, 9}, {10, 0, 19, 9}, 0.0f},
      {"DisjointBelow", {0, 0, 9, 9}, {0, 10, 9, 19}, 0.0f},       {"Identical", {5, 5, 14, 24}, {5, 5, 14, 24}, 1.0f},
      {"InvertedSecond", {0, 0, 99, 99}, {50, 50, 40, 40}, 0.0f},  {"Half", {0, 0, 49, 99}, {0, 0, 99, 99}, 0.5f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_FLOAT_EQ(ROIUtils::get_overlap_between_boxes(c.a, c.b), c.want);
  }
}

TEST(ROIUtilsCentred, CentreMustFallInTheCentralRectangle) {
  // area_ratio 0.04 on 100 x 100: the central rectangle spans 40 to 60.
  struct Case {
    int cx, cy;
    bool want;
  };
  // The side share is the square root of the area ratio: 0.2 of 100 is 20, placed around 50. Both
  // limits are included, so 40 and 60 pass while 39 and 61 fail.
  for (const Case& c : std::vector<Case>{
           {50, 50, true}, {61, 50, false}, {60, 60, true}, {40, 40, true}, {39, 50, false}, {50, 61, false}}) {
    SCOPED_TRACE(std::to_string(c.cx) + "," + std::to_string(c.cy));
    EXPECT_EQ(ROIUtils::isCentered(Rectangle(c.cx - 5, c.cy - 5, c.cx + 5, c.cy + 5), 100, 100, 0.04f), c.want);
  }
  // The rectangle follows each side of the frame: 200 x 100 spans 80..120 by 40..60.
  EXPECT_TRUE(ROIUtils::isCentered(Rectangle(110, 45, 130, 55), 200, 100, 0.04f));
  EXPECT_FALSE(ROIUtils::isCentered(Rectangle(120, 45, 130, 55), 200, 100, 0.04f));
}

TEST(ROIUtilsSmaller, LimitsDependOnShapeAndMode) {
  const std::vector<Entity> rois = {
      roi("small", 0, 0, 299, 299),   // share 0.09
      roi("enough", 0, 0, 319, 319),  // share 0.1024
      roi("wide", 0, 0, 699, 99),     // aspect 7, share 0.07
      roi("thin", 0, 0, 699, 59),     // aspect 11.7, share 0.042
      roi("tall", 0, 0, 59, 699),     // aspect 0.086, share 0.042
      roi("sliver", 0, 0, 199, 9),    // aspect 20, share 0.002
  };
  // In mode 1 "wide" passes with a share of 0.07, under the given 0.1, because an elongated box
  // gets a lower limit. "thin" and "tall" at 0.042 are still too small for it.
  EXPECT_EQ(labels(ROIUtils::remove_smaller_boxes(rois, 1000, 1000, 0.1f, 1)), (Labels{"enough", "wide"}));
  // Modes 3 and 0 also let the two boxes at 0.042 through, but not "sliver" at 0.002, so a lower
  // limit remains for very elongated boxes.
  EXPECT_EQ(labels(ROIUtils::remove_smaller_boxes(rois, 1000, 1000, 0.1f, 3)),
            (Labels{"enough", "wide", "thin", "tall"}));
  EXPECT_EQ(labels(ROIUtils::remove_smaller_boxes(rois, 1000, 1000, 0.1f, 0)),
            (Labels{"enough", "wide", "thin", "tall"}));
  // The limit is exclusive: a share of exactly 0.09 with a limit of 0.09 is dropped.
  EXPECT_EQ(labels(ROIUtils::remove_smaller_boxes({roi("exact", 0, 0, 299, 299)}, 1000, 1000, 0.09f, 1)), Labels{});
  EXPECT_TRUE(ROIUtils::remove_smaller_boxes({}, 1000, 1000, 0.1f, 1).empty());

  // Frame and box areas beyond an int: a 65536 x 65536 frame, a box of 2.5e9 pixels (share 0.58)
  // and one of 1e8 (0.023).
  EXPECT_EQ(labels(ROIUtils::remove_smaller_boxes({roi("large", 0, 0, 49999, 49999), roi("small", 0, 0, 9999, 9999)},
                                                  65536, 65536, 0.1f, 1)),
            Labels{"large"});
}

TEST(ROIUtilsBigger, ContainersAndFrameFillersGo) {
  const Entity tree = roi("tree", 0, 0, 948, 948);        // 90 % of 1000 x 1000
  const Entity cup = roi("cup", 0, 0, 223, 223);          // 5 %
  const Entity outer = roi("outer", 100, 100, 499, 499);  // contains inner
  const Entity inner = roi("inner", 200, 200, 299, 299);
  // They overlap in columns 20 to 99, which is 80 of the 100 columns of each.
  const Entity left = roi("left", 0, 0, 99, 99);  // left and right share 80 % of each other
  const Entity right = roi("right", 20, 0, 119, 99);
  const Entity person = roi("person", 0, 0, 999, 999);
  struct Case {
    const char* name;
    std::vector<Entity> in;
    Labels want;
  };
  // A frame filler is dropped only when something else remains, so a lone one is kept. Of two
  // boxes that cover each other the later one stays, and of two fillers likewise. A person is kept
  // even when it fills the frame and contains the others, and it moves to the front of the result.
  const std::vector<Case> cases = {
      {"OnlyBig", {tree}, {"tree"}},
      {"BigAndSmall", {tree, cup}, {"cup"}},
      {"Container", {outer, inner}, {"inner"}},
      {"ContainerAfter", {inner, outer}, {"inner"}},
      {"Mutual", {left, right}, {"right"}},
      {"PersonsFirstAndKept", {cup, person, outer, inner}, {"person", "cup", "inner"}},
      {"LaterBigWins", {tree, roi("wall", 0, 0, 999, 899)}, {"wall"}},
      {"Empty", {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(labels(ROIUtils::remove_bigger_boxes(c.in, 1000, 1000)), c.want);
  }
}

TEST(ROIUtilsSort, AscendingByScore) {
  const std::vector<Entity> es = {roi("a", 0, 0, 1, 1), roi("b", 0, 0, 1, 1), roi("c", 0, 0, 1, 1)};
  EXPECT_EQ(labels(ROIUtils::sort_entities(es, {0.5f, -1.0f, 0.2f})), (Labels{"b", "c", "a"}));
  // Ranks are matched to entities by position, so a length mismatch gives an empty result and not
  // a partial sort.
  EXPECT_TRUE(ROIUtils::sort_entities(es, {0.5f, 0.1f}).empty());
  EXPECT_TRUE(ROIUtils::sort_entities({}, {}).empty());
  // A NaN rank breaks the ordering; every entity still comes back exactly once.
  std::vector<Entity> many;
  std::vector<float> ranks;
  for (int i = 0; i < 40; ++i) {
    many.push_back(roi("e" + std::to_string(i), 0, 0, 1, 1));
    // Every third rank is NaN, which compares false with everything and so gives std::sort no
    // valid ordering.
    ranks.push_back(i % 3 == 0 ? std::nanf("") : static_cast<float>(40 - i));
  }
  Labels got = labels(ROIUtils::sort_entities(many, ranks));
  Labels want = labels(many);
  // The order is unspecified with NaN ranks, so both lists are sorted and only their contents are
  // compared.
  std::sort(got.begin(), got.end());
  std::sort(want.begin(), want.end());
  EXPECT_EQ(got, want);
}

TEST(ROIUtilsTopBoxes, CloserToTheCentreFirst) {
  std::vector<Entity> rois = {roi("corner", 0, 0, 99, 99), roi("centre", 450, 450, 549, 549),
                              roi("middle", 200, 200, 299, 299)};
  const std::vector<Entity> before = rois;
  // A limit equal to the count, above it or negative returns the input in its own order, with no
  // ranking. Ranking starts only when something has to be cut.
  for (int max_boxes : {3, 4, -1}) {
    SCOPED_TRACE(max_boxes);
    EXPECT_EQ(labels(ROIUtils::get_top_boxes(rois, 1000, 1000, max_boxes)), (Labels{"corner", "centre", "middle"}));
  }
  EXPECT_EQ(labels(ROIUtils::get_top_boxes(rois, 1000, 1000, 1)), (Labels{"centre"}));
  // The frame centre is near 500: "centre" is centred at 499.5, "middle" at 249.5 and "corner" at
  // 49.5, so the corner box is cut first.
  EXPECT_EQ(labels(ROIUtils::get_top_boxes(rois, 1000, 1000, 2)), (Labels{"centre", "middle"}));
  EXPECT_TRUE(ROIUtils::get_top_boxes(rois, 1000, 1000, 0).empty());
  // Ranking works on a copy: the caller's vector keeps its order.
  EXPECT_EQ(labels(rois), labels(before));
  // At the same distance the larger box wins.
  std::vector<Entity> same_centre = {roi("small", 490, 490, 509, 509), roi("large", 400, 400, 599, 599),
                                     roi("far", 0, 0, 9, 9)};
  EXPECT_EQ(labels(ROIUtils::get_top_boxes(same_centre, 1000, 1000, 2)), (Labels{"large", "small"}));
}

namespace {

cv::Mat grey_bgr(int width, int height, int value) {
  // cv::Mat takes rows before columns, hence height first.
  return cv::Mat(height, width, CV_8UC3, cv::Scalar(value, value, value));
}

}  // namespace

TEST(ROIUtilsTopBoxesHQ, CentreCoveringBoxesOutrankTheRest) {
  const cv::Mat frame = grey_bgr(640, 480, 90);
  std::vector<Entity> rois = {roi("off_big_sure", 0, 0, 300, 230, 0.99f),
                              roi("centre_unsure", 300, 220, 340, 260, 0.3f),
                              roi("centre_sure", 300, 220, 340, 260, 0.9f), roi("off_small", 600, 440, 620, 460, 0.5f)};
  // Both centre boxes span 300 to 340 by 220 to 260 and so contain the frame centre (320, 240).
  // Covering it outweighs confidence and size: 0.3 there beats 0.99 on a much larger box that ends
  // at 300 by 230. Within the covering group the higher confidence comes first.
  EXPECT_EQ(labels(ROIUtils::get_top_boxes_HQ(rois, 640, 480, frame, 4)),
            (Labels{"centre_sure", "centre_unsure", "off_big_sure", "off_small"}));
  EXPECT_EQ(labels(ROIUtils::get_top_boxes_HQ(rois, 640, 480, frame, 2)), (Labels{"centre_sure", "centre_unsure"}));
  // At least one comes back, whatever max_boxes says.
  EXPECT_EQ(labels(ROIUtils::get_top_boxes_HQ(rois, 640, 480, frame, 0)), (Labels{"centre_sure"}));
  EXPECT_EQ(labels(ROIUtils::get_top_boxes_HQ(rois, 640, 480, frame, -3)), (Labels{"centre_sure"}));
  EXPECT_EQ(rois.size(), 4u);
}

TEST(ROIUtilsTopBoxesHQ, SingleBoxIsReturnedAsItIs) {
  std::vector<Entity> one = {roi("only", 0, 0, 10, 10)};
  // One box comes back even with a limit of 0 and is not ranked. The minimum of one applies only
  // when there is input, as the empty case below shows.
  EXPECT_EQ(labels(ROIUtils::get_top_boxes_HQ(one, 640, 480, grey_bgr(640, 480, 0), 0)), (Labels{"only"}));
  std::vector<Entity> none;
  EXPECT_TRUE(ROIUtils::get_top_boxes_HQ(none, 640, 480, grey_bgr(640, 480, 0), 3).empty());
}

TEST(ROIUtilsTopBoxesHQ, OffCentreCornersCountWhenTheFrameHasContrast) {
  // Stripes give a large variance, so the Gaussian is wide and corners nearer the centre score
  // better; on a flat frame every corner term saturates and only size and confidence remain.
  cv::Mat stripes(480, 640, CV_8UC3);
  // Black and white bands, each 32 columns wide.
  for (int x = 0; x < 640; ++x) stripes.col(x).setTo(cv::Scalar::all((x / 32) % 2 ? 255 : 0));
  // Same size and same confidence, and neither box covers the centre, so only the corner distances
  // can put "near" ahead of its input position.
  std::vector<Entity> rois = {roi("far", 0, 0, 40, 40, 0.5f), roi("near", 200, 140, 240, 180, 0.5f)};
  EXPECT_EQ(labels(ROIUtils::get_top_boxes_HQ(rois, 640, 480, stripes, 2)), (Labels{"near", "far"}));
  // The same two places on a flat frame: position no longer counts, and 0.5 beats 0.4 although
  // that box is further out.
  std::vector<Entity> flat_rois = {roi("near_unsure", 200, 140, 240, 180, 0.4f), roi("far_sure", 0, 0, 40, 40, 0.5f)};
  EXPECT_EQ(labels(ROIUtils::get_top_boxes_HQ(flat_rois, 640, 480, grey_bgr(640, 480, 128), 2)),
            (Labels{"far_sure", "near_unsure"}));
}

TEST(ROIUtilsVariance, GreyLevelsAboutTheirIntegerMean) {
  cv::Mat img(2, 2, CV_8UC3);
  img.at<cv::Vec3b>(0, 0) = cv::Vec3b(0, 0, 0);
  img.at<cv::Vec3b>(0, 1) = cv::Vec3b(0, 0, 0);
  img.at<cv::Vec3b>(1, 0) = cv::Vec3b(100, 100, 100);
  img.at<cv::Vec3b>(1, 1) = cv::Vec3b(100, 100, 100);
  // The mean is 50 and each pixel is 50 away from it, so the variance is 50 squared.
  EXPECT_DOUBLE_EQ(ROIUtils::getVariance_HQ(img, 2, 2), 2500.0);
  // The mean of 0, 0, 0, 1 is 0 in integers, so the result is 1 / 4 rather than 0.1875.
  img.setTo(cv::Scalar::all(0));
  img.at<cv::Vec3b>(1, 1) = cv::Vec3b(1, 1, 1);
  EXPECT_DOUBLE_EQ(ROIUtils::getVariance_HQ(img, 2, 2), 0.25);
  EXPECT_DOUBLE_EQ(ROIUtils::getVariance_HQ(grey_bgr(64, 48, 77), 8, 6), 0.0);
  // No grid cells: nothing to measure.
  EXPECT_DOUBLE_EQ(ROIUtils::getVariance_HQ(grey_bgr(64, 48, 77), 0, 6), 0.0);
  // An empty image also yields 0, so the caller gets a number and no exception.
  EXPECT_DOUBLE_EQ(ROIUtils::getVariance_HQ(cv::Mat(), 4, 4), 0.0);
}

TEST(ROIUtilsTopBoxesHQ, TinyFrameHasNoGridAndStillRanks) {
  // "centre" spans 10 to 20 and covers the middle of the 30 x 30 frame, so it wins with 0.1
  // against 0.9. The coverage rule therefore holds without any contrast measurement.
  std::vector<Entity> rois = {roi("corner", 0, 0, 3, 3, 0.9f), roi("centre", 10, 10, 20, 20, 0.1f)};
  EXPECT_EQ(labels(ROIUtils::get_top_boxes_HQ(rois, 30, 30, grey_bgr(30, 30, 10), 2)), (Labels{"centre", "corner"}));
}
