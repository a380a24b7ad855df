/*
 * Checks the mappers that turn the class scores of one image region into display tags carrying
 * that region's box. A test sets the region with set_roi_entity and then calls map, which uses the
 * region once and lets go of it, even when the scores are refused. The two mappers differ in two
 * ways: without a region DefaultROITagMapper still maps while SuppressionConstrainedMapper returns
 * nothing, and the latter skips suppression for a region labelled exactly "person".
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/log_capture.h"
#include "tagger/tag_mapper/DefaultROITagMapper.h"
#include "tagger/tag_mapper/SuppressionConstrainedMapper.h"
#include "taxonomy/data/data_factory.h"
#include "taxonomy/data_handler.h"

namespace {

// "Statue" has one class that the suppression thresholds remove entirely.
const char* const kTaxonomy = R"({
  "display": [
    {"tag_name": "Person", "tag_id": 0, "threshold": 0.4, "type": "FG", "cluster": "Person", "priority_index": 1},
    {"tag_name": "Statue", "tag_id": 1, "threshold": 0.4, "type": "FG", "cluster": "Statue", "priority_index": 1}
  ],
  "baseline": [
    {"tag_name": "man",    "tag_id": 0, "suppress_th": 0, "display_tag": "Person", "add_display_tags": []},
    {"tag_name": "statue", "tag_id": 1, "suppress_th": 1, "display_tag": "Statue", "add_display_tags": []}
  ]
})";

std::shared_ptr<DataHandler> small_store() { return std::make_shared<DataHandler>(nlohmann::json::parse(kTaxonomy)); }

// Label and score are set to values unlike an entity's defaults, so a test can see whether they
// leak from the region into the tags.
std::shared_ptr<Entity> roi(const std::string& label, Rectangle box = Rectangle(10, 20, 110, 220)) {
  auto e = std::make_shared<Entity>();
  e->object_label = label;
  e->object_score = 0.9f;
  e->box = box;
  return e;
}

// A missing name is recorded as a failure without stopping the test; -100 is returned because no
// expectation here equals it.
float score_of(const std::vector<Entity>& entities, const std::string& name) {
  for (const Entity& e : entities)
    if (e.display_string == name) return e.score;
  ADD_FAILURE() << name << " missing";
  return -100.0f;
}

// Width and height are compared beside the edges, so a box with the right corners but a stale size
// fails.
void expect_box(const Entity& e, const Rectangle& box) {
  EXPECT_EQ(e.box.left, box.left);
  EXPECT_EQ(e.box.top, box.top);
  EXPECT_EQ(e.box.right, box.right);
  EXPECT_EQ(e.box.bottom, box.bottom);
  EXPECT_EQ(e.box.width, box.width);
  EXPECT_EQ(e.box.height, box.height);
}

// Indexed by baseline id: man 0.6, statue 0.4. Under suppression statue goes, as 0.4 is not above
// its threshold 1, and man becomes 0.6 / 0.6 = 1.
const std::vector<float> kProbs = {0.6f, 0.4f};

}  // namespace

TEST(ROITagMapper, EveryTagTakesTheRoiBoxAndNothingElse) {
  DefaultROITagMapper mapper(small_store());
  const Rectangle box(10, 20, 110, 220);
  mapper.set_roi_entity(roi("object", box));
  const std::vector<Entity> out = mapper.map(kProbs);
  ASSERT_EQ(out.size(), 2u);
  for (const Entity& e : out) {
    expect_box(e, box);
    // The region was labelled "object" with score 0.9, yet the tags keep the defaults: the box is
    // all they take.
    EXPECT_EQ(e.object_label, "none");
    EXPECT_EQ(e.object_score, -1.0f);
  }
  EXPECT_EQ(out[0].display_string, "Person");
  EXPECT_EQ(out[0].top_baseline_tag, "man");
  EXPECT_FLOAT_EQ(out[0].threshold, 0.4f);
  // map has released the region, so a second call cannot put an old box on new tags.
  EXPECT_EQ(mapper.roi_entity, nullptr);
}

// A region is optional for this mapper: both tags come out, with the zero box they were built
// with.
TEST(ROITagMapper, DefaultMapperWithoutRoiLeavesBoxesAlone) {
  DefaultROITagMapper mapper(small_store());
  const std::vector<Entity> out = mapper.map(kProbs);
  ASSERT_EQ(out.size(), 2u);
  for (const Entity& e : out) expect_box(e, Rectangle(0, 0, 0, 0));
}

// Called directly, outside map: with no region set, the box an entity already has must survive.
TEST(ROITagMapper, AssignRoiWithoutRoiReturnsInput) {
  DefaultROITagMapper mapper(small_store());
  Entity e("Person");
  e.box = Rectangle(1, 2, 3, 4);
  const std::vector<Entity> out = mapper.assign_roi({e});
  ASSERT_EQ(out.size(), 1u);
  expect_box(out[0], Rectangle(1, 2, 3, 4));
}

// The comparison is case-sensitive: "Person" is suppressed like any other label, and only "person"
// gives raw scores.
TEST(ROITagMapper, SuppressionDependsOnExactPersonLabel) {
  struct Case {
    const char* label;
    bool raw;
  };
  for (const Case& c : {Case{"person", true}, Case{"Person", false}, Case{"object", false}, Case{"head", false}}) {
    SCOPED_TRACE(c.label);
    SuppressionConstrainedMapper constrained(small_store());
    constrained.set_roi_entity(roi(c.label));
    const std::vector<Entity> out = constrained.map(kProbs);
    if (c.raw) {
      EXPECT_FLOAT_EQ(score_of(out, "Statue"), 0.4f);
      EXPECT_FLOAT_EQ(score_of(out, "Person"), 0.6f);
    } else {
      // The statue class is removed and the person class renormalised to the whole mass.
      EXPECT_EQ(score_of(out, "Statue"), 0.0f);
      EXPECT_FLOAT_EQ(score_of(out, "Person"), 1.0f);
    }

    // The contrast: this mapper suppresses for each of the labels, "person" included.
    DefaultROITagMapper always(small_store());
    always.set_roi_entity(roi(c.label));
    EXPECT_EQ(score_of(always.map(kProbs), "Statue"), 0.0f);
  }
}

TEST(ROITagMapper, ConstrainedMapperMapsNothingWithoutRoi) {
  SuppressionConstrainedMapper mapper(small_store());
  EXPECT_TRUE(mapper.map(kProbs).empty());

  // One region pays for one map call, so it must be set again before each further call.
  mapper.set_roi_entity(roi("person"));
  EXPECT_EQ(mapper.map(kProbs).size(), 2u);
  // The region was used up by the first map.
  EXPECT_EQ(mapper.roi_entity, nullptr);
  EXPECT_TRUE(mapper.map(kProbs).empty());
}

// Three scores for two classes fail the length check. The region must be released on that early
// exit as well, or the next map would attach this region's box to another's tags.
TEST(ROITagMapper, WrongLengthStillReleasesRoi) {
  for (int which = 0; which < 2; ++which) {
    sd_test::LogCapture log;
    auto store = small_store();
    std::vector<Entity> out;
    if (which == 0) {
      DefaultROITagMapper mapper(store);
      mapper.set_roi_entity(roi("object"));
      out = mapper.map({0.2f, 0.3f, 0.5f});
      EXPECT_EQ(mapper.roi_entity, nullptr);
    } else {
      SuppressionConstrainedMapper mapper(store);
      mapper.set_roi_entity(roi("person"));
      out = mapper.map({0.2f, 0.3f, 0.5f});
      EXPECT_EQ(mapper.roi_entity, nullptr);
    }
    EXPECT_TRUE(out.empty());
    EXPECT_TRUE(log.has("QK Debug: expected probs.size() = no. of base tags"));
  }
}

// The values play no part here; the vector only needs one score per class to pass the length
// check. All 42 display tags must come back with the box, including those far below their
// thresholds.
TEST(ROITagMapper, AllV8DisplayTagsCarryTheRoiBox) {
  auto store = std::make_shared<DataHandler>(DataFactory::get_data(iudl::V8));
  std::vector<float> probs(static_cast<size_t>(store->getBaseCount()), 1.0f / 1133.0f);
  const Rectangle box(100, 50, 399, 449);
  SuppressionConstrainedMapper mapper(store);
  mapper.set_roi_entity(roi("person", box));
  const std::vector<Entity> out = mapper.map(probs);
  ASSERT_EQ(out.size(), 42u);
  for (const Entity& e : out) expect_box(e, box);
}
