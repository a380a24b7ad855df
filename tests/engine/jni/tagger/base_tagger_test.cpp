/*
 * Drives the tagger through fake components that return scripted scores and record what they
 * receive, so each check can see which steps ran and with what input. Pipeline fills every slot; a
 * test then changes a fake or sets a slot to null, runs get_tags or a single step, and reads the
 * records. Tag names show the route taken: "roi@10+rf" came from a region whose left edge is 10
 * and passed the region tag filterer, while "c0+if" is scene score 0 after the image tag filterer.
 * Scene scores stay cached in the tagger until clear_state(), so the order of scene calls on one
 * tagger matters.
 */
#include "tagger/base_tagger.h"

#include <gtest/gtest.h>

#include <memory>
#include <opencv2/core.hpp>
#include <string>
#include <vector>

#include "support/log_capture.h"
#include "support/random_frame.h"
#include "support/tagger_fakes.h"
#include "tagger/utils/image_transformer.h"

using namespace tagger_fakes;

namespace {

// Exposes the protected state for the checks.
class InspectableTagger : public BaseTagger {
 public:
  // Returns a reference to the live cache, not a snapshot, so its content changes when a scene
  // step fills it or clear_state() empties it.
  const std::vector<float>& cached_features() const { return features; }
  WorkingMode mode() const { return working_mode; }
};

using sd_test::make_frame;

// The fixture keeps its own pointer to each fake, so a test can still read a fake's record after
// replacing it in the tagger with null.
struct Pipeline {
  std::shared_ptr<FakeDetector> detector = std::make_shared<FakeDetector>();
  std::shared_ptr<FakeROIFilterer> roi_filterer = std::make_shared<FakeROIFilterer>();
  std::shared_ptr<FakeClassifier> roi_classifier = std::make_shared<FakeClassifier>();
  std::shared_ptr<FakeROITagMapper> roi_mapper = std::make_shared<FakeROITagMapper>();
  std::shared_ptr<FakeROITagFilterer> roi_tag_filterer = std::make_shared<FakeROITagFilterer>();
  std::shared_ptr<FakeClassifier> image_classifier = std::make_shared<FakeClassifier>();
  std::shared_ptr<FakeImageTagMapper> image_mapper = std::make_shared<FakeImageTagMapper>();
  std::shared_ptr<FakeImageTagFilterer> image_filterer = std::make_shared<FakeImageTagFilterer>();
  InspectableTagger tagger;

  Pipeline() {
    // A queue holds one score vector for each expected classification. One vector is enough here
    // because the default tests classify at most one region and one frame.
    roi_classifier->script.queue = {{0.8f}};
    image_classifier->script.queue = {{0.5f, 0.25f, 0.125f}};
    tagger.set_roi_detector(detector);
    tagger.set_roi_filterer(roi_filterer);
    tagger.set_roi_classifier(roi_classifier);
    tagger.set_roi_tag_mapper(roi_mapper);
    tagger.set_roi_tag_filterer(roi_tag_filterer);
    tagger.set_image_classifier(image_classifier);
    tagger.set_image_tag_mapper(image_mapper);
    tagger.set_image_tag_filterer(image_filterer);
  }
};

// The three default scene scores map to c0, c1 and c2; the image filterer with its default setting
// keeps the first two and appends "+if".
const std::vector<std::string> kSceneTags = {"c0+if", "c1+if"};

// A tagger with no components must give an empty result on a valid frame, so each step has to
// tolerate an empty slot.
TEST(BaseTagger, StartsWithoutComponentsInModeRoiAndScene) {
  InspectableTagger tagger;
  EXPECT_EQ(tagger.mode(), ROI_AND_SCENE);
  EXPECT_TRUE(tagger.cached_features().empty());
  EXPECT_TRUE(tagger.get_tags(make_frame(64, 48)).empty());
}

TEST(BaseTagger, EmptyFrameYieldsNothingWithoutCallingAnyComponent) {
  // The last two frames have one zero dimension and one of 5, so a check of only the rows or only
  // the columns would let one of them through.
  for (cv::Mat frame : {cv::Mat(), cv::Mat(0, 5, CV_8UC3), cv::Mat(5, 0, CV_8UC3)}) {
    Pipeline p;
    // The detector has a region ready, so the empty results below can only come from the frame.
    // The get_roi_tags call gets that region directly and must stop by itself too.
    p.detector->objects = {roi("person", 0.9f, Rectangle(0, 0, 3, 3))};
    EXPECT_TRUE(p.tagger.get_tags(frame).empty());
    EXPECT_TRUE(p.tagger.get_roi_tags(frame, p.detector->objects).empty());
    EXPECT_EQ(p.detector->calls, 0);
    EXPECT_EQ(p.roi_filterer->calls, 0);
    EXPECT_EQ(p.roi_classifier->calls(), 0);
    EXPECT_EQ(p.roi_tag_filterer->calls, 0);
    EXPECT_EQ(p.image_classifier->calls(), 0);
    EXPECT_EQ(p.image_filterer->calls, 0);
  }
}

struct ModeCase {
  // Kept as an int so that the table can also hold 3 and -1, for which neither branch may run; it
  // is cast just before use.
  int mode;
  bool detector_finds;
  // Separates "regions found but all their tags filtered out" from "no regions found"; in
  // ROI_AND_SCENE both must fall back to the scene branch.
  bool roi_tags_dropped;
  std::vector<std::string> expected;
  int detector_calls;
  int image_classifier_calls;
};

// The call counts matter as much as the tags: in ROI_AND_SCENE a region tag must spare the scene
// classification (1 detector call, 0 image classifier calls), and SCENE_ONLY must not run the
// detector even though it would find something.
TEST(BaseTagger, WorkingModeChoosesTheBranches) {
  const std::vector<std::string> roi_tags = {"roi@10+rf"};
  const ModeCase cases[] = {
      // Region branch first; the scene branch only when the region branch yields no tag.
      {ROI_AND_SCENE, true, false, roi_tags, 1, 0},
      {ROI_AND_SCENE, false, false, kSceneTags, 1, 1},
      {ROI_AND_SCENE, true, true, kSceneTags, 1, 1},
      {ROI_ONLY, true, false, roi_tags, 1, 0},
      {ROI_ONLY, false, false, {}, 1, 0},
      {ROI_ONLY, true, true, {}, 1, 0},
      {SCENE_ONLY, true, false, kSceneTags, 0, 1},
      {3, true, false, {}, 0, 0},
      {-1, true, false, {}, 0, 0},
  };
  for (const ModeCase& c : cases) {
    SCOPED_TRACE("mode " + std::to_string(c.mode) + " finds " + std::to_string(c.detector_finds) + " dropped " +
                 std::to_string(c.roi_tags_dropped));
    Pipeline p;
    // The left edge of 10 is what produces the expected name "roi@10+rf".
    if (c.detector_finds) p.detector->objects = {roi("object", 0.9f, Rectangle(10, 10, 40, 30))};
    p.roi_tag_filterer->drop_all = c.roi_tags_dropped;
    p.tagger.set_working_mode(static_cast<WorkingMode>(c.mode));
    EXPECT_EQ(names(p.tagger.get_tags(make_frame(64, 48))), c.expected);
    EXPECT_EQ(p.detector->calls, c.detector_calls);
    EXPECT_EQ(p.image_classifier->calls(), c.image_classifier_calls);
  }
}

TEST(BaseTagger, RegionBranchPassesFrameAndRegionsThroughItsComponents) {
  Pipeline p;
  // Width and height differ, so a swap of the two on the way to a filterer would show.
  cv::Mat frame = make_frame(200, 100);
  p.detector->objects = {roi("person", 0.9f, Rectangle(10, 20, 59, 79)),
                         roi("object", 0.5f, Rectangle(100, 10, 149, 59))};
  // Keeping one of two regions means one classification, which matches the single score vector the
  // fixture has queued.
  p.roi_filterer->keep = 1;

  std::vector<Entity> tags = p.tagger.get_tags(frame);

  // The filterer saw the frame itself (a shared header) and its size, and kept one region.
  EXPECT_EQ(p.roi_filterer->seen_width, 200);
  EXPECT_EQ(p.roi_filterer->seen_height, 100);
  EXPECT_EQ(p.roi_filterer->seen_data, frame.data);
  EXPECT_EQ(p.detector->last_data, frame.data);
  ASSERT_EQ(p.roi_filterer->seen_input.size(), 2u);
  // The classifier saw the expanded crop of the kept region.
  ASSERT_EQ(p.roi_classifier->calls(), 1);
  cv::Mat expected_crop;
  get_expanded_image_crop(frame, Rectangle(10, 20, 59, 79), expected_crop);
  // The sizes must match before the pixels are compared, since cv::norm rejects matrices of
  // different size. A NORM_INF of 0 then means that no pixel channel differs.
  ASSERT_EQ(p.roi_classifier->script.seen[0].size(), expected_crop.size());
  EXPECT_EQ(cv::norm(p.roi_classifier->script.seen[0], expected_crop, cv::NORM_INF), 0.0);
  // The mapper got the region and the scores; the tag filterer the frame size and the regions.
  ASSERT_EQ(p.roi_mapper->seen_rois.size(), 1u);
  EXPECT_EQ(p.roi_mapper->seen_rois[0].object_label, "person");
  EXPECT_EQ(p.roi_mapper->seen_scores[0], std::vector<float>({0.8f}));
  EXPECT_EQ(p.roi_tag_filterer->seen_width, 200);
  EXPECT_EQ(p.roi_tag_filterer->seen_height, 100);
  ASSERT_EQ(p.roi_tag_filterer->seen_rois.size(), 1u);
  EXPECT_EQ(p.roi_tag_filterer->seen_rois[0].box.left, 10);
  ASSERT_EQ(tags.size(), 1u);
  EXPECT_EQ(tags[0].display_string, "roi@10+rf");
  EXPECT_FLOAT_EQ(tags[0].score, 0.8f);
}

TEST(BaseTagger, WithTwoRegionsTheLastRegionsTagsAreFiltered) {
  Pipeline p;
  // Without a region filterer both detections go on, so the queue below needs two vectors, used in
  // detection order.
  p.tagger.set_roi_filterer(nullptr);
  p.roi_classifier->script.queue = {{0.3f}, {0.6f}};
  p.detector->objects = {roi("object", 0.9f, Rectangle(0, 0, 19, 19)), roi("person", 0.8f, Rectangle(30, 5, 49, 40))};

  std::vector<Entity> tags = p.tagger.get_tags(make_frame(64, 48));

  EXPECT_EQ(p.roi_classifier->calls(), 2);
  ASSERT_EQ(p.roi_mapper->seen_rois.size(), 2u);
  EXPECT_EQ(p.roi_mapper->seen_rois[0].box.left, 0);
  EXPECT_EQ(p.roi_mapper->seen_rois[1].box.left, 30);
  EXPECT_EQ(p.roi_mapper->seen_rois[1].box.bottom, 40);
  // Only the second region's list reaches the filterer, with both regions beside it.
  ASSERT_EQ(p.roi_tag_filterer->seen_input.size(), 1u);
  EXPECT_EQ(p.roi_tag_filterer->seen_input[0].display_string, "roi@30");
  EXPECT_EQ(p.roi_tag_filterer->seen_rois.size(), 2u);
  ASSERT_EQ(tags.size(), 1u);
  EXPECT_EQ(tags[0].display_string, "roi@30+rf");
  EXPECT_FLOAT_EQ(tags[0].score, 0.6f);
}

// Only the classifier is removed. The mapper is still installed, and its empty record shows that
// it is not called without scores, while the tag filterer gets an empty list plus the regions.
TEST(BaseTagger, RegionTagFiltererRunsWithoutClassifierOrMapper) {
  Pipeline p;
  p.tagger.set_roi_classifier(nullptr);
  std::vector<Entity> rois = {roi("person", 0.9f, Rectangle(0, 0, 9, 9))};
  EXPECT_TRUE(p.tagger.get_roi_tags(make_frame(32, 24), rois).empty());
  EXPECT_EQ(p.roi_tag_filterer->calls, 1);
  EXPECT_TRUE(p.roi_tag_filterer->seen_input.empty());
  EXPECT_EQ(p.roi_tag_filterer->seen_rois.size(), 1u);
  EXPECT_TRUE(p.roi_mapper->seen_scores.empty());
}

// The region filterer is optional: without it get_rois hands on the detector's list with its order
// and boxes intact.
TEST(BaseTagger, FilteredRoisWithoutFiltererAreTheDetectorsOwn) {
  Pipeline p;
  p.tagger.set_roi_filterer(nullptr);
  p.detector->objects = {roi("a", 0.1f, Rectangle(1, 2, 3, 4)), roi("b", 0.2f, Rectangle(5, 6, 7, 8))};
  std::vector<Entity> rois = p.tagger.get_rois(make_frame(16, 16));
  ASSERT_EQ(rois.size(), 2u);
  EXPECT_EQ(rois[1].object_label, "b");
  EXPECT_EQ(rois[1].box.bottom, 8);
}

// A missing detector counts as finding nothing, so the default mode goes on to the scene branch
// instead of returning an empty result.
TEST(BaseTagger, WithoutDetectorThereAreNoRegions) {
  Pipeline p;
  p.tagger.set_roi_detector(nullptr);
  EXPECT_TRUE(p.tagger.get_unfiltered_rois(make_frame(16, 16)).empty());
  EXPECT_EQ(names(p.tagger.get_tags(make_frame(16, 16))), kSceneTags);
}

// The cache is not tied to a frame: get_scene_tags reuses whatever is there, so a caller moving on
// to a new frame has to call clear_state() first.
TEST(BaseTagger, SceneBranchClassifiesOncePerFrameState) {
  Pipeline p;
  // The first scores differ, so 0.5 identifies a reused classification and 0.1 a new one.
  p.image_classifier->script.queue = {{0.5f, 0.25f}, {0.1f, 0.9f}};
  cv::Mat first = make_frame(32, 24);
  // A different size from the first frame lets the last check tell which frame reached the
  // classifier.
  cv::Mat other = make_frame(40, 30);

  EXPECT_EQ(names(p.tagger.get_scene_tags(first)), kSceneTags);
  // Until the state is cleared, even another frame reuses the first classification.
  std::vector<Entity> again = p.tagger.get_scene_tags(other);
  EXPECT_EQ(p.image_classifier->calls(), 1);
  ASSERT_EQ(again.size(), 2u);
  EXPECT_FLOAT_EQ(again[0].score, 0.5f);
  EXPECT_EQ(p.tagger.cached_features(), std::vector<float>({0.5f, 0.25f}));

  p.tagger.clear_state();
  EXPECT_TRUE(p.tagger.cached_features().empty());
  std::vector<Entity> fresh = p.tagger.get_scene_tags(other);
  EXPECT_EQ(p.image_classifier->calls(), 2);
  ASSERT_EQ(fresh.size(), 2u);
  EXPECT_FLOAT_EQ(fresh[0].score, 0.1f);
  EXPECT_EQ(p.image_classifier->script.seen[1].size(), other.size());
}

TEST(BaseTagger, SceneBranchLogsTheFilteredCountOnlyWithAFilterer) {
  Pipeline p;
  p.image_classifier->script.queue = {{0.1f, 0.2f, 0.3f, 0.4f}};
  p.image_filterer->keep = 3;
  {
    // The inner scope ends this capture before the next one starts, so the second check sees only
    // messages from the call without a filterer.
    sd_test::LogCapture log;
    EXPECT_EQ(p.tagger.get_scene_tags(make_frame(8, 8)).size(), 3u);
    EXPECT_EQ(log.count("TQ Debug: output size after filterer:3"), 1);
  }
  // The state is not cleared, so the next call maps the four cached scores again; one queued
  // vector therefore serves both calls. With no filterer all four tags come back without the "+if"
  // suffix.
  p.tagger.set_image_tag_filterer(nullptr);
  sd_test::LogCapture log;
  EXPECT_EQ(names(p.tagger.get_scene_tags(make_frame(8, 8))), std::vector<std::string>({"c0", "c1", "c2", "c3"}));
  EXPECT_TRUE(log.texts().empty());
}

// Scores are of no use without a mapper, so the scene step skips the classification as well.
TEST(BaseTagger, SceneBranchWithoutMapperDoesNotClassify) {
  Pipeline p;
  p.tagger.set_image_tag_mapper(nullptr);
  EXPECT_TRUE(p.tagger.get_scene_tags(make_frame(8, 8)).empty());
  EXPECT_EQ(p.image_classifier->calls(), 0);
  // The filterer still runs, on the empty list.
  EXPECT_EQ(p.image_filterer->calls, 1);
  EXPECT_TRUE(p.image_filterer->seen_input.empty());
}

TEST(BaseTagger, SettersReplaceAndReleaseTheirComponents) {
  InspectableTagger tagger;
  auto first = std::make_shared<FakeClassifier>(std::vector<std::vector<float>>{{0.7f}});
  auto second = std::make_shared<FakeClassifier>(std::vector<std::vector<float>>{{0.2f}});
  auto mapper = std::make_shared<FakeImageTagMapper>();
  // A weak pointer observes the first classifier without keeping it alive.
  std::weak_ptr<FakeClassifier> watch = first;
  tagger.set_image_classifier(first);
  tagger.set_image_tag_mapper(mapper);
  // With the test's own reference gone, the object can only survive because the tagger shares
  // ownership of it.
  first.reset();
  EXPECT_FALSE(watch.expired());

  tagger.set_image_classifier(second);
  // Replacing a component must drop the tagger's last reference at once; a leftover copy elsewhere
  // in the tagger would keep the object alive and fail here.
  EXPECT_TRUE(watch.expired());
  std::vector<Entity> tags = tagger.get_scene_tags(make_frame(8, 8));
  ASSERT_EQ(tags.size(), 1u);
  EXPECT_FLOAT_EQ(tags[0].score, 0.2f);
}

// Tagger versions override single steps; the pipeline must reach them through the virtual calls.
class TaggerWithOwnRegions : public BaseTagger {
 public:
  // Stands in for the detector: no detector is installed below, so a region tag can only appear if
  // get_tags reaches this override.
  std::vector<Entity> get_unfiltered_rois(FrameImage) override {
    return {roi("object", 0.9f, Rectangle(4, 4, 20, 20))};
  }
  std::vector<Entity> get_scene_tags(FrameImage) override { return {tag("own_scene", 1.0f)}; }
};

TEST(BaseTagger, StepsAreReachedThroughTheVirtualOperations) {
  TaggerWithOwnRegions tagger;
  auto classifier = std::make_shared<FakeClassifier>(std::vector<std::vector<float>>{{0.4f}});
  auto mapper = std::make_shared<FakeROITagMapper>();
  tagger.set_roi_classifier(classifier);
  tagger.set_roi_tag_mapper(mapper);
  std::vector<Entity> tags = tagger.get_tags(make_frame(32, 32));
  ASSERT_EQ(tags.size(), 1u);
  // The 4 is the left edge of the overridden region, and "+rf" is absent because no region tag
  // filterer is set.
  EXPECT_EQ(tags[0].display_string, "roi@4");

  tagger.set_working_mode(SCENE_ONLY);
  EXPECT_EQ(names(tagger.get_tags(make_frame(32, 32))), std::vector<std::string>({"own_scene"}));
}

}  // namespace
