#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <opencv2/core.hpp>

#include "tagger/filterer/roi/PersonTypeConstrainedROIFilterer.h"
#include "tagger/filterer/roi/PersonTypeConstrainedROIFiltererWithTextInvalid.h"
#include "tagger/filterer/roi/PersonVerifiedROIFilterer.h"
#include "tagger/filterer/roi/TypeConstrainedROIFilterer.h"
#include "utils/debug_stdout.h"

namespace {

constexpr int kFrame = 1000;  // 1000 x 1000: a share of 1 % is 10,000 pixels

Entity box(const std::string& label, float score, int l, int t, int r, int b) {
  Entity e;
  e.object_label = label;
  e.object_score = score;
  e.box = Rectangle(l, t, r, b);
  return e;
}

std::vector<Entity> run(IROIFilterer& filterer, std::vector<Entity> rois, bool with_frame = false) {
  filterer.set_image_dimensions(kFrame, kFrame);
  if (with_frame) filterer.set_image(cv::Mat(kFrame, kFrame, CV_8UC3, cv::Scalar(90, 120, 150)));
  return filterer.filter(std::move(rois));
}

std::vector<std::unique_ptr<IROIFilterer>> type_constrained_filterers() {
  std::vector<std::unique_ptr<IROIFilterer>> out;
  out.push_back(std::make_unique<TypeConstrainedROIFilterer>());
  out.push_back(std::make_unique<PersonTypeConstrainedROIFilterer>());
  out.push_back(std::make_unique<PersonTypeConstrainedROIFiltererWithTextInvalid>());
  return out;
}

void expect_box(const Entity& e, int l, int t, int r, int b) {
  EXPECT_EQ(e.box.left, l);
  EXPECT_EQ(e.box.top, t);
  EXPECT_EQ(e.box.right, r);
  EXPECT_EQ(e.box.bottom, b);
}

void expect_people(const std::vector<Entity>& out, float score) {
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].display_string, "People");
  EXPECT_EQ(out[0].object_label, "people");
  EXPECT_EQ(out[0].scene_category, iudl::SCENE_PEOPLE);
  EXPECT_FLOAT_EQ(out[0].score, score);
  EXPECT_FLOAT_EQ(out[0].object_score, score);
  expect_box(out[0], 0, 0, 0, 0);
}

// Two 300 x 500 persons (15 % each) side by side, each with a head inside.
std::vector<Entity> two_people_30_percent() {
  return {box("person", 0.9f, 100, 200, 399, 699), box("head", 0.8f, 150, 200, 249, 299),
          box("person", 0.9f, 600, 200, 899, 699), box("head", 0.8f, 650, 200, 749, 299)};
}

}  // namespace

TEST(TypeConstrainedROIFilterers, TwoVerifiedPersonsFillingTheFrameBecomePeople) {
  for (auto& filterer : type_constrained_filterers()) {
    expect_people(run(*filterer, two_people_30_percent()), 0.2f);
    expect_people(run(*filterer, two_people_30_percent(), true), 0.2f);
  }
}

TEST(TypeConstrainedROIFilterers, PeopleShareLimitsDiffer) {
  // Two 150 x 500 persons: 7.5 % each, 15 % together.
  const std::vector<Entity> rois = {box("person", 0.9f, 100, 200, 249, 699), box("head", 0.8f, 120, 200, 219, 299),
                                    box("person", 0.9f, 700, 200, 849, 699), box("head", 0.8f, 720, 200, 819, 299)};
  TypeConstrainedROIFilterer type;
  expect_people(run(type, rois), 0.2f);

  // Below 22 % there is no People box; the best person is then too small for a person (10 %).
  PersonTypeConstrainedROIFilterer person_type;
  EXPECT_TRUE(run(person_type, rois).empty());
  PersonTypeConstrainedROIFiltererWithTextInvalid with_invalid;
  EXPECT_TRUE(run(with_invalid, rois).empty());
}

TEST(TypeConstrainedROIFilterers, TypeConstrainedCountsUnverifiedPersonsTowardsPeople) {
  // Three 300 x 600 persons, no heads: the type-constrained filterer still counts them all.
  const std::vector<Entity> rois = {box("person", 0.9f, 0, 0, 299, 599), box("person", 0.9f, 350, 0, 649, 599),
                                    box("person", 0.9f, 700, 0, 999, 599)};
  TypeConstrainedROIFilterer type;
  expect_people(run(type, rois), 0.3f);
  // Unverified persons do not count for the person-type filterer: the centre one, now an object,
  // is kept by its object limits.
  PersonTypeConstrainedROIFilterer person_type;
  const std::vector<Entity> out = run(person_type, rois);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].object_label, "object");
  expect_box(out[0], 350, 0, 649, 599);
}

TEST(TypeConstrainedROIFilterers, PersonWithoutHeadIsJudgedAsObject) {
  for (auto& filterer : type_constrained_filterers()) {
    // 400 x 600 centred box, 24 % of the frame.
    std::vector<Entity> out = run(*filterer, {box("person", 0.9f, 300, 200, 699, 799)});
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].object_label, "object");
    expect_box(out[0], 300, 200, 699, 799);

    // A verified person with score 0.5 falls to the person score limit (0.52) ...
    EXPECT_TRUE(
        run(*filterer, {box("person", 0.5f, 300, 200, 699, 799), box("head", 0.9f, 450, 200, 549, 299)}).empty());
    // ... while the same box without a head is an object, whose score limit is 0.01.
    out = run(*filterer, {box("person", 0.5f, 300, 200, 699, 799)});
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].object_label, "object");
  }
}

TEST(TypeConstrainedROIFilterers, HeadMustLieMoreThanEightyPercentInside) {
  TypeConstrainedROIFilterer filterer;
  // Head 100 x 100 over the person's top edge (row 200): 81 of its rows inside, then exactly 80
  // (0.8 as a float is just above 0.8 in double, so it passes), then 79.
  struct Case {
    int head_top;
    const char* label;
  };
  for (const Case& c : {Case{181, "person"}, Case{180, "person"}, Case{179, "object"}}) {
    SCOPED_TRACE(c.head_top);
    const std::vector<Entity> out = run(
        filterer, {box("head", 0.9f, 450, c.head_top, 549, c.head_top + 99), box("person", 0.9f, 300, 200, 699, 799)});
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].object_label, c.label);
  }
}

TEST(ROIFilterers, LowScorePersonDroppedEarlyOrLate) {
  // A weak person in the centre and a strong object in a corner.
  const std::vector<Entity> rois = {box("person", 0.25f, 300, 200, 699, 799), box("object", 0.9f, 600, 600, 999, 999)};
  // The type-constrained filterers never see the person: the object wins the ranking.
  for (auto& filterer : type_constrained_filterers()) {
    const std::vector<Entity> out = run(*filterer, rois);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].object_label, "object");
  }
  // The geometric filterer ranks the person first and only then erases it for its score.
  PersonVerifiedROIFilterer geometric;
  EXPECT_TRUE(run(geometric, rois).empty());
}

TEST(ROIFilterers, ScoresMustBeStrictlyAboveTheFloor) {
  for (auto& filterer : type_constrained_filterers()) {
    EXPECT_TRUE(run(*filterer, {box("object", 0.3f, 300, 200, 699, 799)}).empty());
    EXPECT_EQ(run(*filterer, {box("object", 0.31f, 300, 200, 699, 799)}).size(), 1u);
    // Labels outside the known kinds are dropped.
    EXPECT_TRUE(run(*filterer, {box("tree", 0.9f, 300, 200, 699, 799)}).empty());
  }
}

TEST(PersonTypeConstrainedROIFilterers, LargeTextBoxWinsAsText) {
  for (int variant = 0; variant < 2; ++variant) {
    SCOPED_TRACE(variant);
    std::unique_ptr<IROIFilterer> filterer;
    if (variant == 0)
      filterer = std::make_unique<PersonTypeConstrainedROIFilterer>();
    else
      filterer = std::make_unique<PersonTypeConstrainedROIFiltererWithTextInvalid>();
    // A 60 % text box in the middle outranks two persons that would otherwise make People.
    std::vector<Entity> rois = two_people_30_percent();
    rois.push_back(box("text", 0.7f, 0, 200, 999, 799));
    const std::vector<Entity> out = run(*filterer, rois);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].display_string, "Text");
    EXPECT_EQ(out[0].object_label, "Text");
    EXPECT_EQ(out[0].scene_category, iudl::SCENE_TEXT);
    EXPECT_FLOAT_EQ(out[0].score, 0.7f);
    EXPECT_FLOAT_EQ(out[0].object_score, 0.7f);
    expect_box(out[0], 0, 200, 999, 799);
    EXPECT_EQ(filterer->width, -1);
    EXPECT_TRUE(filterer->image.empty());

    // Text covering half the frame or less is no candidate at all.
    EXPECT_TRUE(run(*filterer, {box("text", 0.9f, 0, 250, 999, 749)}).empty());
  }
  // The type-constrained filterer has no text kind.
  TypeConstrainedROIFilterer type;
  EXPECT_TRUE(run(type, {box("text", 0.7f, 0, 200, 999, 799)}).empty());
}

TEST(PersonTypeConstrainedROIFiltererWithTextInvalid, InvalidTextOnlyWithoutText) {
  PersonTypeConstrainedROIFiltererWithTextInvalid filterer;
  // 400 x 250: exactly 10 % of the frame, which the small-box limit (strictly above 10 %) would
  // drop: invalid text skips that step.
  const Entity invalid = box("text_invalid", 0.6f, 300, 375, 699, 624);
  std::vector<Entity> out = run(filterer, {invalid});
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].object_label, "text_invalid");
  expect_box(out[0], 300, 375, 699, 624);

  // With a qualifying text box the invalid text is ignored.
  out = run(filterer, {invalid, box("text", 0.7f, 0, 200, 999, 799)});
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].display_string, "Text");

  // Too unsure (0.5 is not above 0.5) or too small (6.5 %): no region.
  EXPECT_TRUE(run(filterer, {box("text_invalid", 0.5f, 300, 375, 699, 624)}).empty());
  EXPECT_TRUE(run(filterer, {box("text_invalid", 0.9f, 300, 375, 559, 624)}).empty());

  // The filterer without invalid-text handling drops such boxes.
  PersonTypeConstrainedROIFilterer plain;
  EXPECT_TRUE(run(plain, {invalid}).empty());
}

TEST(PersonTypeConstrainedROIFiltererWithTextInvalid, DebugTextsGoToStandardOutput) {
  kav_debug::set_stdout_enabled(true);
  PersonTypeConstrainedROIFiltererWithTextInvalid filterer;
  testing::internal::CaptureStdout();
  run(filterer, {box("text_invalid", 0.6f, 300, 375, 699, 624)});
  std::string printed = testing::internal::GetCapturedStdout();
  EXPECT_EQ(printed, "\n\ntop box text_invalid\n\n");

  testing::internal::CaptureStdout();
  run(filterer, {box("text", 0.6f, 0, 200, 999, 799), box("text", 0.6f, 0, 0, 999, 999)});
  printed = testing::internal::GetCapturedStdout();
  EXPECT_EQ(printed, "\n\ntext box found\n\ntext box found");

  PersonTypeConstrainedROIFilterer plain;
  testing::internal::CaptureStdout();
  run(plain, {box("text", 0.6f, 0, 200, 999, 799), box("object", 0.9f, 300, 200, 699, 799)});
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  kav_debug::set_stdout_enabled(false);
}

TEST(ROIFilterers, SmallBoxesNeverReachTheRanking) {
  // An 8 % square in the centre and a 20 % box in a corner: the square would win the ranking
  // (and then fall to the pruning) if it reached it.
  const Entity corner = box("object", 0.9f, 550, 550, 999, 999);
  for (auto& filterer : type_constrained_filterers()) {
    std::vector<Entity> out = run(*filterer, {box("object", 0.9f, 359, 359, 641, 641), corner});
    ASSERT_EQ(out.size(), 1u);
    expect_box(out[0], 550, 550, 999, 999);
    // An elongated 8 % box (800 x 100) passes the lower limit, wins, and is pruned.
    EXPECT_TRUE(run(*filterer, {box("object", 0.9f, 100, 450, 899, 549), corner}).empty());
  }
}

TEST(ROIFilterers, FrameAtHandSwitchesToCentreCoveringRanking) {
  // P covers the frame centre but its own centre is 200.5 away; Q does not cover it and is 199.5 away.
  const std::vector<Entity> rois = {box("object", 0.9f, 0, 0, 599, 999), box("object", 0.9f, 505, 200, 894, 799)};
  TypeConstrainedROIFilterer filterer;
  std::vector<Entity> out = run(filterer, rois);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].box.left, 505);

  out = run(filterer, rois, true);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].box.left, 0);
  // The frame is let go after the call, with the size.
  EXPECT_TRUE(filterer.image.empty());
  EXPECT_EQ(filterer.width, -1);
  EXPECT_EQ(filterer.height, -1);
}

TEST(PersonVerifiedROIFilterer, ChainOfGeometryOperations) {
  PersonVerifiedROIFilterer filterer;
  // A box holding another is dropped in favour of the inner one; persons always stay candidates.
  std::vector<Entity> out =
      run(filterer, {box("object", 0.9f, 100, 100, 899, 899), box("object", 0.9f, 250, 250, 749, 749)});
  ASSERT_EQ(out.size(), 1u);
  expect_box(out[0], 250, 250, 749, 749);

  // Low scores are fine for objects here (limit 0.01), persons need 0.52.
  out = run(filterer, {box("object", 0.02f, 250, 250, 749, 749)});
  EXPECT_EQ(out.size(), 1u);
  out = run(filterer, {box("person", 0.53f, 300, 200, 699, 799)});
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].object_label, "person");
  EXPECT_EQ(filterer.width, -1);
  EXPECT_EQ(filterer.height, -1);
}

TEST(ROIFilterers, EmptyInputGivesEmptyResult) {
  for (auto& filterer : type_constrained_filterers()) EXPECT_TRUE(run(*filterer, {}).empty());
  PersonVerifiedROIFilterer geometric;
  EXPECT_TRUE(run(geometric, {}).empty());
}
