/*
 * Checks what is left of a list of scored tags after thresholding, after folding into clusters,
 * and after the two filterers that reduce a whole result. Tests hand in entities in a chosen order
 * and compare the names and scores that come back, also in order. Position is part of the
 * contract: an earlier entry wins over a later one of the same cluster or name. Where a test needs
 * a store, it builds its own from a taxonomy version, so no state passes between tests.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tagger/filterer/TagFiltererUtils.h"
#include "tagger/filterer/image_tag/BinaryTagFilterer.h"
#include "tagger/filterer/image_tag/FGConstrainedImageTagFilterer.h"
#include "taxonomy/data/data_factory.h"
#include "taxonomy/data_handler.h"

namespace {

std::shared_ptr<DataHandler> store(iudl::Version v) { return std::make_shared<DataHandler>(DataFactory::get_data(v)); }

// Sets the name and score alone. The entity's threshold keeps its default, so a test about an
// entity's own threshold has to assign one.
Entity tagged(const std::string& name, float score) {
  Entity e(name);
  e.score = score;
  return e;
}

// (name, score) pairs, so that whole results compare in one expectation.
std::vector<std::pair<std::string, float>> summary(const std::vector<Entity>& entities) {
  std::vector<std::pair<std::string, float>> out;
  for (const Entity& e : entities) out.emplace_back(e.display_string, e.score);
  return out;
}

using Summary = std::vector<std::pair<std::string, float>>;

}  // namespace

// Each kept tag sits exactly on its limit (Food 0.15, Cat 0.3) and each dropped one just under it,
// so a strict comparison would empty the result.
TEST(TagFiltererUtils, ThresholdingAgainstTheStoreIncludesEquality) {
  auto v8 = store(iudl::V8);
  const std::vector<Entity> out = TagFiltererUtils::apply_thresholding(
      {tagged("Food", 0.15f), tagged("Food", 0.1499f), tagged("Cat", 0.3f), tagged("Dog", 0.2999f)}, v8);
  EXPECT_EQ(summary(out), (Summary{{"Food", 0.15f}, {"Cat", 0.3f}}));
}

// A name the store lacks gets threshold 1. Since equality passes, 1.0 stays while 0.99 goes.
TEST(TagFiltererUtils, UnknownTagNeedsAScoreOfOne) {
  auto v8 = store(iudl::V8);
  const std::vector<Entity> out =
      TagFiltererUtils::apply_thresholding({tagged("Nope", 0.99f), tagged("Nope", 1.0f)}, v8);
  EXPECT_EQ(summary(out), (Summary{{"Nope", 1.0f}}));
}

TEST(TagFiltererUtils, ThresholdingAgainstOwnThreshold) {
  Entity low = tagged("Food", 0.5f);
  low.threshold = 0.6f;
  Entity equal = tagged("Food", 0.6f);
  equal.threshold = 0.6f;
  // Far below the store's threshold, but its own is what counts here.
  Entity own = tagged("Others", 0.1f);
  own.threshold = 0.05f;
  const std::vector<Entity> out = TagFiltererUtils::apply_thresholding_from_entity({low, equal, own});
  EXPECT_EQ(summary(out), (Summary{{"Food", 0.6f}, {"Others", 0.1f}}));
  EXPECT_TRUE(TagFiltererUtils::apply_thresholding_from_entity({}).empty());
}

TEST(TagFiltererUtils, ClusterFoldingKeepsFirstOfEachCluster) {
  auto v8 = store(iudl::V8);
  Entity backup = tagged("Animal_bk", 0.7f);
  backup.top_baseline_tag = "dog_thing";
  backup.top_baseline_score = 0.33f;
  backup.threshold = 0.5f;
  const std::vector<Entity> out =
      TagFiltererUtils::assign_cluster_tags({backup, tagged("Animal", 0.4f), tagged("Dog", 0.3f)}, v8);
  EXPECT_EQ(summary(out), (Summary{{"Animal", 0.7f}, {"Dog", 0.3f}}));
  // Fatal on purpose: the lines below index into the result.
  ASSERT_EQ(out.size(), 2u);
  // Folding replaces the name and nothing else checked here: baseline tag, baseline score and
  // threshold are still the backup's, not those of the dropped Animal.
  EXPECT_EQ(out[0].top_baseline_tag, "dog_thing");
  EXPECT_FLOAT_EQ(out[0].top_baseline_score, 0.33f);
  EXPECT_FLOAT_EQ(out[0].threshold, 0.5f);
}

TEST(TagFiltererUtils, ClusterNamesOfBackupTags) {
  struct Case {
    iudl::Version version;
    const char* tag;
    const char* cluster;
  };
  const Case cases[] = {
      {iudl::V8, "HomeIndoor_bk", "HomeIndoor"},
      {iudl::V8, "Sky_Grey_bk", "Sky_Grey"},
      {iudl::V8, "Mountain_bk", "Mountain"},
      {iudl::V8, "Food", "Food"},
      {iudl::V2, "Sky_new", "Sky"},
      {iudl::V2, "Group_Mountain", "Mountain"},
      {iudl::V2, "Tree_Scene", "Tree"},
      {iudl::V2, "Mountain_bk", "Mountain"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tag);
    // One tag per call. In a shared list Group_Mountain and Mountain_bk would fold into one V2
    // entry and hide each other's result.
    const std::vector<Entity> out = TagFiltererUtils::assign_cluster_tags({tagged(c.tag, 0.5f)}, store(c.version));
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].display_string, c.cluster);
  }
}

// Sky_new opens the cluster Sky at 0.6 and Group_Mountain opens Mountain at 0.5; the three later
// tags belong to these two and vanish.
TEST(TagFiltererUtils, V2FoldsSkyAndMountainFamilies) {
  const std::vector<Entity> out = TagFiltererUtils::assign_cluster_tags(
      {tagged("Sky_new", 0.6f), tagged("Group_Mountain", 0.5f), tagged("Sky", 0.4f), tagged("Mountain_bk", 0.3f),
       tagged("Mountain", 0.2f)},
      store(iudl::V2));
  EXPECT_EQ(summary(out), (Summary{{"Sky", 0.6f}, {"Mountain", 0.5f}}));
}

// Names the store lacks are not kept apart: Nope at 0.6 takes their common cluster, so Other_nope
// at 0.4 is dropped as a repeat.
TEST(TagFiltererUtils, UnknownTagsShareTheEmptyCluster) {
  const std::vector<Entity> out = TagFiltererUtils::assign_cluster_tags(
      {tagged("Nope", 0.6f), tagged("Food", 0.5f), tagged("Other_nope", 0.4f)}, store(iudl::V8));
  EXPECT_EQ(summary(out), (Summary{{"", 0.6f}, {"Food", 0.5f}}));
}

// With the flag false no score is too low: Food stays at 0.1 though the store asks 0.15. Animal
// goes even at 0.9, because foreground tags are removed by name.
TEST(FGConstrainedImageTagFilterer, WithoutThresholdReportsOnePerClusterMinusForeground) {
  FGConstrainedImageTagFilterer filterer(store(iudl::V8), false);
  EXPECT_EQ(summary(filterer.filter({tagged("Animal", 0.9f), tagged("Food", 0.1f), tagged("Others", 0.05f)})),
            (Summary{{"Food", 0.1f}, {"Others", 0.05f}}));
  EXPECT_TRUE(filterer.filter({}).empty());
}

TEST(FGConstrainedImageTagFilterer, WithThresholdDropsWeakTags) {
  FGConstrainedImageTagFilterer filterer(store(iudl::V8), true);
  // Only the exact names are left to the region branch: the Animal backup stays, folded into Animal.
  const std::vector<Entity> out =
      filterer.filter({tagged("Bird", 0.99f), tagged("Vehicle", 0.99f), tagged("Food", 0.2f), tagged("Animal_bk", 0.9f),
                       tagged("Animal", 0.95f), tagged("Cat", 0.1f), tagged("vehicle", 0.99f)});
  // "vehicle" is no tag of the store: threshold 1 removes it.
  EXPECT_EQ(summary(out), (Summary{{"Food", 0.2f}, {"Animal", 0.9f}}));
}

// The tag to look for is given at construction, and the result holds one entity at most. Position
// decides, not score: CH at 0.01 is passed and the later CH at 0.9 is not.
TEST(BinaryTagFilterer, PassesOnlyTheFirstMatchWhateverItsScore) {
  auto verifier = std::make_shared<DataHandler>(DataFactory::get_data(iudl::V5, iudl::Mode(1)));
  BinaryTagFilterer filterer(verifier, "CH");
  EXPECT_EQ(summary(filterer.filter({tagged("Others", 0.2f), tagged("CH", 0.1f)})), (Summary{{"CH", 0.1f}}));
  EXPECT_EQ(summary(filterer.filter({tagged("CH", 0.01f), tagged("CH", 0.9f)})), (Summary{{"CH", 0.01f}}));
  EXPECT_TRUE(filterer.filter({tagged("Others", 0.9f)}).empty());
  // The name must match in case too.
  EXPECT_TRUE(filterer.filter({tagged("ch", 0.9f)}).empty());
  EXPECT_TRUE(filterer.filter({}).empty());
}
