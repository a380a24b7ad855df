// The tag filterers read the store's precomputed rows instead of asking for threshold, cluster and
// type by name. The reference here asks by name, as they did; for every taxonomy document the
// filterers must keep the same entities with the same fields and log the same lines, also for names
// the store lacks (threshold 1 with its line, the empty cluster, background).

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "support/entity_text.h"
#include "support/log_capture.h"
#include "support/taxonomy_documents.h"
#include "tagger/filterer/TagFiltererUtils.h"
#include "tagger/filterer/image_tag/FGConstrainedImageTagFilterer.h"
#include "tagger/filterer/roi_tag/PersonVerifiedROITagFilterer.h"
#include "taxonomy/data_handler.h"

namespace {

constexpr int kFrame = 1000;

// Every display tag of the store twice, around its threshold (at it and just below), then names
// the store lacks; the scores fall as the list goes on, as a mapper delivers them.
std::vector<Entity> tags_of(const DataHandler& s) {
  std::vector<Entity> tags;
  for (int i = 0; i < s.getDisplayCount(); ++i) {
    const std::string name = s.getDisplayTag(i);
    for (float factor : {1.0f, 0.999f}) {
      Entity e(name);
      e.score = s.getDisplayThreshold(name) * factor;
      e.top_baseline_tag = "class_" + std::to_string(i);
      e.top_baseline_score = 0.5f;
      tags.push_back(std::move(e));
    }
  }
  for (const char* name : {"Nope", "", "Nope"}) {
    Entity e(name);
    e.score = 1.0f;
    tags.push_back(std::move(e));
  }
  std::stable_sort(tags.begin(), tags.end(), [](const Entity& a, const Entity& b) { return a.score > b.score; });
  return tags;
}

std::vector<Entity> thresholded_by_name(std::vector<Entity> tags, const DataHandler& s) {
  std::vector<Entity> kept;
  for (Entity& e : tags)
    if (e.score >= s.getDisplayThreshold(e.display_string)) kept.push_back(std::move(e));
  return kept;
}

std::vector<Entity> clustered_by_name(std::vector<Entity> tags, const DataHandler& s) {
  std::set<std::string> seen;
  std::vector<Entity> kept;
  for (Entity& e : tags) {
    e.display_string = s.getDisplayClusterTag(e.display_string);
    if (seen.insert(e.display_string).second) kept.push_back(std::move(e));
  }
  return kept;
}

// PersonVerifiedROITagFilterer on a region the person rule does not take: the foreground pass by
// name, the entity's own threshold, the clusters by name.
std::vector<Entity> region_by_name(std::vector<Entity> tags, const DataHandler& s, const Entity& region, bool centred) {
  s.getDisplayThreshold("Person");  // the person rule's threshold, read (and logged if missing) first
  std::vector<Entity> result;
  for (Entity& tag : tags) {
    const std::string cluster = s.getDisplayClusterTag(tag.display_string);
    float threshold = s.getDisplayThreshold(tag.display_string);
    if ((cluster == "Animal" || cluster == "Bird") && !centred) {
      threshold = std::min(std::max(threshold, 0.8f), threshold * s.getThresholdScalingFactor());
    }
    if (s.isForegroundCategory(tag.display_string)) {
      tag.box = region.box;
      tag.object_label = region.object_label;
      tag.threshold = threshold;
      result.push_back(std::move(tag));
    }
  }
  std::vector<Entity> kept;
  for (Entity& e : result)
    if (e.score >= e.threshold) kept.push_back(std::move(e));
  return clustered_by_name(std::move(kept), s);
}

TEST(PrecomputedFiltering, ImageTagsAsByName) {
  for (const auto& [label, document] : sd_test::every_taxonomy_document()) {
    SCOPED_TRACE(label);
    auto store = std::make_shared<DataHandler>(document);
    const std::vector<Entity> tags = tags_of(*store);

    std::vector<std::string> expected_log;
    std::vector<Entity> thresholded;
    std::vector<Entity> clustered;
    std::vector<Entity> filtered;
    {
      sd_test::LogCapture log;
      thresholded = thresholded_by_name(tags, *store);
      clustered = clustered_by_name(tags, *store);
      std::vector<Entity> fg;
      for (const Entity& e : tags) {
        if (e.display_string != "Animal" && e.display_string != "Bird" && e.display_string != "Vehicle")
          fg.push_back(e);
      }
      filtered = clustered_by_name(thresholded_by_name(fg, *store), *store);
      expected_log = log.texts();
    }
    // The names the store lacks are what log: one line for each of their thresholds.
    ASSERT_FALSE(expected_log.empty());

    sd_test::LogCapture log;
    EXPECT_EQ(sd_test::entity_texts(TagFiltererUtils::apply_thresholding(tags, store)),
              sd_test::entity_texts(thresholded));
    EXPECT_EQ(sd_test::entity_texts(TagFiltererUtils::assign_cluster_tags(tags, store)),
              sd_test::entity_texts(clustered));
    FGConstrainedImageTagFilterer filterer(store, true);
    EXPECT_EQ(sd_test::entity_texts(filterer.filter(tags)), sd_test::entity_texts(filtered));
    EXPECT_EQ(log.texts(), expected_log);
  }
}

TEST(PrecomputedFiltering, RegionTagsAsByName) {
  const Rectangle centred(400, 400, 600, 600);
  const Rectangle corner(0, 0, 199, 199);
  for (const auto& [label, document] : sd_test::every_taxonomy_document()) {
    SCOPED_TRACE(label);
    auto store = std::make_shared<DataHandler>(document);
    const std::vector<Entity> tags = tags_of(*store);
    for (bool is_centred : {true, false}) {
      Entity region;
      region.object_label = "object";
      region.object_score = 0.9f;
      region.box = is_centred ? centred : corner;

      std::vector<std::string> expected_log;
      std::vector<Entity> expected;
      {
        sd_test::LogCapture log;
        expected = region_by_name(tags, *store, region, is_centred);
        expected_log = log.texts();
      }
      sd_test::LogCapture log;
      PersonVerifiedROITagFilterer filterer(store);
      filterer.set_image_dimensions(kFrame, kFrame);
      filterer.set_roi_entities({region});
      EXPECT_EQ(sd_test::entity_texts(filterer.filter(tags)), sd_test::entity_texts(expected)) << is_centred;
      EXPECT_EQ(log.texts(), expected_log) << is_centred;
    }
  }
}

}  // namespace
