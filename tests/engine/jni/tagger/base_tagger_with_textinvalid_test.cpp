/*
 * Checks the tagger whose _v7 steps return tags together with two flags derived from one score,
 * entry 833. A fresh classification is read at that entry, turned into flags, cleared there and
 * only then mapped, so the mapper gets 0 in its place. The scene step caches the cleaned scores,
 * which is why a second call without clear_state() reports both flags as 0; the region step does
 * the same work for each region and gathers the flags. Most tests use fakes with scripted scores,
 * and the last one maps through the v8 taxonomy.
 */
#include "tagger/base_tagger_with_textinvalid.h"

#include <gtest/gtest.h>

#include <memory>
#include <opencv2/core.hpp>
#include <string>
#include <vector>

#include "support/log_capture.h"
#include "support/tagger_fakes.h"
#include "tagger/tag_mapper/UnsuppressedMapper.h"
#include "taxonomy/data/data_factory.h"
#include "taxonomy/data_handler.h"

using namespace tagger_fakes;

namespace {

// A score vector needs at least 834 elements to contain this entry.
constexpr std::size_t kIndex = 833;
// The full length of a score vector in these tests; the last test asserts that it equals the base
// count of the v8 taxonomy.
constexpr std::size_t kV8BaseCount = 1133;

// Takes columns first, while the cv::Mat constructor takes rows first. A uniform colour is enough
// because the scores are scripted.
cv::Mat make_frame(int cols, int rows) { return cv::Mat(rows, cols, CV_8UC3, cv::Scalar(30, 60, 90)); }

// Fills the vector with 0.001 and sets entry 0 to 0.4, a marker that shows the other scores
// survive the clearing of entry 833.
std::vector<float> scores_with_text_invalid(float value, std::size_t size = kV8BaseCount) {
  std::vector<float> v(size, 0.001f);
  v[0] = 0.4f;
  // The guard keeps short vectors valid: with size 10 there is no entry 833 and value is ignored.
  if (size > kIndex) v[kIndex] = value;
  return v;
}

class InspectableTextInvalidTagger : public BaseTagger_with_textinvalid {
 public:
  const std::vector<float>& cached_features() const { return features; }
  // Both pointers are compared as IClassifier, so the result is about the object and not about the
  // type it is held by. Two empty slots also compare equal, so this tells something only after a
  // classifier has been set.
  bool shares_image_classifier() const {
    return image_classifier.get() == static_cast<IClassifier*>(textinvalid_classifier.get());
  }
};

// No filterers are installed, so tags keep their plain names and each scene score gives one tag;
// tests that need a filterer add it themselves.
struct TextInvalidPipeline {
  std::shared_ptr<FakeTextInvalidClassifier> classifier = std::make_shared<FakeTextInvalidClassifier>();
  std::shared_ptr<FakeImageTagMapper> image_mapper = std::make_shared<FakeImageTagMapper>();
  std::shared_ptr<FakeClassifier> roi_classifier = std::make_shared<FakeClassifier>();
  std::shared_ptr<FakeROITagMapper> roi_mapper = std::make_shared<FakeROITagMapper>();
  InspectableTextInvalidTagger tagger;

  TextInvalidPipeline() {
    // This is the derived class's setter, which fills the text-invalid slot and the base image
    // classifier slot with the same object.
    tagger.set_image_classifier(classifier);
    tagger.set_image_tag_mapper(image_mapper);
    tagger.set_roi_classifier(roi_classifier);
    tagger.set_roi_tag_mapper(roi_mapper);
  }
};

struct FlagCase {
  float value;
  int seen;
  int confident;
};

TEST(BaseTaggerWithTextInvalid, SceneStepReportsTheInvalidTextScoreAsFlags) {
  // Any score above 0 sets the first flag, even 1e-6, while 0 and negative scores set none. The
  // rows at 0.63 and 0.64 enclose the limit for the second flag.
  const FlagCase cases[] = {
      {0.5f, 1, 0}, {0.7f, 1, 1}, {0.63f, 1, 0}, {0.64f, 1, 1}, {1e-6f, 1, 0}, {0.0f, 0, 0}, {-0.2f, 0, 0},
  };
  for (const FlagCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.value));
    TextInvalidPipeline p;
    p.classifier->script.queue = {scores_with_text_invalid(c.value)};
    TextInvalidTags r = p.tagger.get_scene_tags_v7(make_frame(16, 12));
    EXPECT_EQ(r.text_invalid_seen, c.seen);
    EXPECT_EQ(r.text_invalid_confident, c.confident);
    // The mapper never sees the score itself, and the cache keeps the cleaned vector.
    ASSERT_EQ(p.image_mapper->seen_scores.size(), 1u);
    EXPECT_EQ(p.image_mapper->seen_scores[0][kIndex], 0.0f);
    EXPECT_FLOAT_EQ(p.image_mapper->seen_scores[0][0], 0.4f);
    EXPECT_EQ(p.tagger.cached_features()[kIndex], 0.0f);
    // With no filterer the cleared entry still becomes a tag, so the count equals the full score
    // count.
    EXPECT_EQ(r.tags.size(), kV8BaseCount);
  }
}

// The cached vector has already lost its score at entry 833, so a repeated call cannot rebuild the
// flags. Zeros from it mean "not classified now", not "no invalid text", and a caller has to keep
// the flags of the first call.
TEST(BaseTaggerWithTextInvalid, SecondSceneStepOfAFrameReusesTheCacheWithFlagsOff) {
  TextInvalidPipeline p;
  // 0.9 sets both flags and 0.2 only the first, so the 1 and 0 of the third call show that the
  // second vector was used.
  p.classifier->script.queue = {scores_with_text_invalid(0.9f), scores_with_text_invalid(0.2f)};
  TextInvalidTags first = p.tagger.get_scene_tags_v7(make_frame(16, 12));
  TextInvalidTags second = p.tagger.get_scene_tags_v7(make_frame(16, 12));
  EXPECT_EQ(first.text_invalid_seen, 1);
  EXPECT_EQ(first.text_invalid_confident, 1);
  EXPECT_EQ(second.text_invalid_seen, 0);
  EXPECT_EQ(second.text_invalid_confident, 0);
  EXPECT_EQ(p.classifier->calls(), 1);
  ASSERT_EQ(first.tags.size(), second.tags.size());
  for (std::size_t i = 0; i < first.tags.size(); ++i) {
    EXPECT_EQ(first.tags[i].display_string, second.tags[i].display_string);
    EXPECT_EQ(first.tags[i].score, second.tags[i].score);
  }
  // A new frame state classifies again and reports again.
  p.tagger.clear_state();
  TextInvalidTags third = p.tagger.get_scene_tags_v7(make_frame(16, 12));
  EXPECT_EQ(p.classifier->calls(), 2);
  EXPECT_EQ(third.text_invalid_seen, 1);
  EXPECT_EQ(third.text_invalid_confident, 0);
}

// Whichever scene step runs first decides what the shared cache holds. Here the plain step leaves
// 0.9 at entry 833, and the later _v7 step still reports 0 because it did not classify.
TEST(BaseTaggerWithTextInvalid, TheTextInvalidClassifierIsAlsoTheBaseImageClassifier) {
  TextInvalidPipeline p;
  EXPECT_TRUE(p.tagger.shares_image_classifier());
  p.classifier->script.queue = {scores_with_text_invalid(0.9f)};
  // The plain scene step classifies with the same object, without cleaning; the _v7 step then
  // finds the cache filled and leaves it as it is.
  std::vector<Entity> plain = p.tagger.get_scene_tags(make_frame(16, 12));
  EXPECT_EQ(p.classifier->calls(), 1);
  ASSERT_EQ(plain.size(), kV8BaseCount);
  EXPECT_FLOAT_EQ(plain[kIndex].score, 0.9f);
  TextInvalidTags r = p.tagger.get_scene_tags_v7(make_frame(16, 12));
  EXPECT_EQ(p.classifier->calls(), 1);
  EXPECT_EQ(r.text_invalid_seen, 0);
  EXPECT_FLOAT_EQ(p.tagger.cached_features()[kIndex], 0.9f);
}

TEST(BaseTaggerWithTextInvalid, SceneStepFiltersAndLogsLikeTheBase) {
  TextInvalidPipeline p;
  auto filterer = std::make_shared<FakeImageTagFilterer>();
  filterer->keep = 2;
  p.tagger.set_image_tag_filterer(filterer);
  // 0.1 is enough for the first flag. The flag is still 1 although the filterer keeps only c0 and
  // c1, so filtering tags does not alter the flags.
  p.classifier->script.queue = {scores_with_text_invalid(0.1f)};
  sd_test::LogCapture log;
  TextInvalidTags r = p.tagger.get_scene_tags_v7(make_frame(16, 12));
  EXPECT_EQ(names(r.tags), std::vector<std::string>({"c0+if", "c1+if"}));
  EXPECT_EQ(log.count("TQ Debug: output size after filterer:2"), 1);
  EXPECT_EQ(r.text_invalid_seen, 1);
}

TEST(BaseTaggerWithTextInvalid, ShortScoreVectorsHaveNoTextInvalidEntry) {
  // The last two sizes are the boundary: 833 elements end at index 832 and have no entry, 834
  // elements end exactly on it.
  for (std::size_t size : {std::size_t{1}, std::size_t{10}, kIndex, kIndex + 1}) {
    SCOPED_TRACE(size);
    TextInvalidPipeline p;
    // Every score is high, so reading any other element in place of the missing entry would set
    // the flags.
    std::vector<float> v(size, 0.9f);
    p.classifier->script.queue = {v};
    TextInvalidTags r = p.tagger.get_scene_tags_v7(make_frame(16, 12));
    const bool has_entry = size > kIndex;
    EXPECT_EQ(r.text_invalid_seen, has_entry ? 1 : 0);
    EXPECT_EQ(r.text_invalid_confident, has_entry ? 1 : 0);
    ASSERT_EQ(p.image_mapper->seen_scores.size(), 1u);
    // Comparing the whole vector shows that clearing touches entry 833 and nothing else, and that
    // a short vector passes unchanged.
    std::vector<float> expected = v;
    if (has_entry) expected[kIndex] = 0.0f;
    EXPECT_EQ(p.image_mapper->seen_scores[0], expected);

    // The region step must classify for itself although the scene step has just filled the cache;
    // otherwise its flag would be 0 for 834 elements too.
    p.roi_classifier->script.queue = {v};
    TextInvalidTags roi_r = p.tagger.get_roi_tags_v7(make_frame(16, 12), {roi("text", 0.9f, Rectangle(0, 0, 7, 7))});
    EXPECT_EQ(roi_r.text_invalid_seen, has_entry ? 1 : 0);
    EXPECT_EQ(p.roi_mapper->seen_scores.at(0), expected);
  }
}

// An empty score vector is handled like one that is too short: there is no entry to read, so both
// flags stay 0.
TEST(BaseTaggerWithTextInvalid, EmptyClassificationLeavesFlagsOffAndMapsNothing) {
  TextInvalidPipeline p;
  p.classifier->script.queue = {{}};
  TextInvalidTags r = p.tagger.get_scene_tags_v7(make_frame(16, 12));
  EXPECT_EQ(r.text_invalid_seen, 0);
  EXPECT_EQ(r.text_invalid_confident, 0);
  EXPECT_TRUE(r.tags.empty());
}

// The _v7 step uses only its own classifier slot and does not fall back to the base one. The
// mapper is installed, so the empty result is due to the missing classifier alone.
TEST(BaseTaggerWithTextInvalid, SceneStepWithoutTextInvalidClassifierMapsNothing) {
  BaseTagger_with_textinvalid tagger;
  auto plain = std::make_shared<FakeClassifier>(std::vector<std::vector<float>>{scores_with_text_invalid(0.9f)});
  auto mapper = std::make_shared<FakeImageTagMapper>();
  // A classifier installed through the base setter is not a text-invalid classifier.
  tagger.BaseTagger::set_image_classifier(plain);
  tagger.set_image_tag_mapper(mapper);
  TextInvalidTags r = tagger.get_scene_tags_v7(make_frame(16, 12));
  EXPECT_TRUE(r.tags.empty());
  EXPECT_EQ(plain->calls(), 0);
}

// The first region's 0.7 sets both flags and the second region's 0.0 must not reset them. The tags
// behave differently: the second list replaces the first, so only "roi@30" remains.
TEST(BaseTaggerWithTextInvalid, RegionFlagsAccumulateWhileTagsAreTheLastRegions) {
  TextInvalidPipeline p;
  auto filterer = std::make_shared<FakeROITagFilterer>();
  p.tagger.set_roi_tag_filterer(filterer);
  std::vector<float> first = scores_with_text_invalid(0.7f);
  std::vector<float> second = scores_with_text_invalid(0.0f);
  // Differs from the 0.4 that the first region keeps at entry 0, so the final score shows which
  // region it came from.
  second[0] = 0.55f;
  p.roi_classifier->script.queue = {first, second};
  std::vector<Entity> rois = {roi("text", 0.9f, Rectangle(2, 2, 21, 21)),
                              roi("person", 0.8f, Rectangle(30, 4, 59, 40))};

  TextInvalidTags r = p.tagger.get_roi_tags_v7(make_frame(64, 48), rois);

  EXPECT_EQ(r.text_invalid_seen, 1);
  EXPECT_EQ(r.text_invalid_confident, 1);
  ASSERT_EQ(r.tags.size(), 1u);
  EXPECT_EQ(r.tags[0].display_string, "roi@30+rf");
  EXPECT_FLOAT_EQ(r.tags[0].score, 0.55f);
  ASSERT_EQ(p.roi_mapper->seen_scores.size(), 2u);
  EXPECT_EQ(p.roi_mapper->seen_scores[0][kIndex], 0.0f);
  EXPECT_EQ(p.roi_mapper->seen_rois[0].object_label, "text");
  EXPECT_EQ(filterer->seen_width, 64);
  EXPECT_EQ(filterer->seen_height, 48);
  EXPECT_EQ(filterer->seen_rois.size(), 2u);
}

// With no regions there is nothing to classify, yet the tag filterer is still called once, with an
// empty tag list to work on.
TEST(BaseTaggerWithTextInvalid, RegionStepWithoutRegionsRunsOnlyTheFilterer) {
  TextInvalidPipeline p;
  auto filterer = std::make_shared<FakeROITagFilterer>();
  p.tagger.set_roi_tag_filterer(filterer);
  TextInvalidTags r = p.tagger.get_roi_tags_v7(make_frame(64, 48), {});
  EXPECT_TRUE(r.tags.empty());
  EXPECT_EQ(r.text_invalid_seen, 0);
  EXPECT_EQ(p.roi_classifier->calls(), 0);
  EXPECT_EQ(filterer->calls, 1);
}

// Unlike the base region step, the _v7 one has no empty-frame shortcut: its components still run.
TEST(BaseTaggerWithTextInvalid, RegionStepRunsItsComponentsOnAnEmptyFrame) {
  TextInvalidPipeline p;
  auto filterer = std::make_shared<FakeROITagFilterer>();
  p.tagger.set_roi_tag_filterer(filterer);
  p.roi_classifier->script.queue = {{}};
  TextInvalidTags r = p.tagger.get_roi_tags_v7(cv::Mat(), {roi("text", 0.9f, Rectangle(0, 0, 9, 9))});
  EXPECT_TRUE(r.tags.empty());
  EXPECT_EQ(p.roi_classifier->calls(), 1);
  // The crop of an empty frame is itself empty and is handed on all the same, so a region
  // classifier used with this step has to cope with an empty image.
  EXPECT_TRUE(p.roi_classifier->script.seen[0].empty());
  EXPECT_EQ(filterer->calls, 1);
  EXPECT_EQ(filterer->seen_width, 0);
  EXPECT_EQ(filterer->seen_height, 0);
}

// With the real v8 taxonomy: entry 833 is scene_text, the only class behind TextInvalid.
TEST(BaseTaggerWithTextInvalid, TextInvalidMapsToZeroWhenTheStepClassifies) {
  auto store = std::make_shared<DataHandler>(get_json_str_v8());
  // These are fatal assertions because the checks below rest on entry 833 being the one behind
  // "TextInvalid"; with other taxonomy data their results would mean nothing.
  ASSERT_EQ(static_cast<std::size_t>(store->getBaseCount()), kV8BaseCount);
  ASSERT_EQ(store->getBaseTag(static_cast<int>(kIndex)), "scene_text");
  ASSERT_EQ(store->getDisplayTagFromBase(static_cast<int>(kIndex)), "TextInvalid");

  // A missing name is reported and gives -1, which matches neither 0 nor 0.9, so an absent tag
  // cannot pass as a cleared one. ADD_FAILURE is used because a fatal assertion cannot return from
  // a function that yields a value.
  auto score_of = [](const std::vector<Entity>& tags, const std::string& name) {
    for (const Entity& e : tags)
      if (e.display_string == name) return e.score;
    ADD_FAILURE() << name << " missing";
    return -1.0f;
  };
  std::vector<float> scores(kV8BaseCount, 0.0f);
  scores[0] = 0.1f;
  scores[kIndex] = 0.9f;

  BaseTagger_with_textinvalid tagger;
  auto classifier = std::make_shared<FakeTextInvalidClassifier>(std::vector<std::vector<float>>{scores});
  auto mapper = std::make_shared<UnsuppressedMapper>(store);
  tagger.set_image_classifier(classifier);
  tagger.set_image_tag_mapper(mapper);
  TextInvalidTags r = tagger.get_scene_tags_v7(make_frame(16, 12));
  EXPECT_EQ(r.text_invalid_seen, 1);
  EXPECT_EQ(r.text_invalid_confident, 1);
  // The tag is still in the list with score 0: the step clears the score and does not remove the
  // tag.
  EXPECT_EQ(score_of(r.tags, "TextInvalid"), 0.0f);
  // The same scores mapped as they are would have scored TextInvalid.
  EXPECT_FLOAT_EQ(score_of(mapper->map(scores), "TextInvalid"), 0.9f);

  // A plain classifier is enough for the region step, which finds the flags in the scores and
  // needs no text-invalid classifier.
  auto roi_classifier = std::make_shared<FakeClassifier>(std::vector<std::vector<float>>{scores});
  tagger.set_roi_classifier(roi_classifier);
  tagger.set_roi_tag_mapper(std::make_shared<FakeROITagMapper>());
  // The region slot takes an IROITagMapper, so this adapter forwards to an UnsuppressedMapper on
  // the same store and both steps map by the same rules.
  struct StoreROIMapper : IROITagMapper {
    std::shared_ptr<UnsuppressedMapper> inner;
    explicit StoreROIMapper(std::shared_ptr<DataHandler> s)
        : IROITagMapper(s), inner(std::make_shared<UnsuppressedMapper>(s)) {}
    std::vector<Entity> map(std::vector<float> probs) override { return inner->map(std::move(probs)); }
  };
  tagger.set_roi_tag_mapper(std::make_shared<StoreROIMapper>(store));
  // A single region keeps the result clear: its tags are the ones returned, and the flags come
  // from its scores alone.
  TextInvalidTags roi_r = tagger.get_roi_tags_v7(make_frame(64, 48), {roi("text", 0.9f, Rectangle(2, 2, 30, 30))});
  EXPECT_EQ(roi_r.text_invalid_confident, 1);
  EXPECT_EQ(score_of(roi_r.tags, "TextInvalid"), 0.0f);
}

}  // namespace
