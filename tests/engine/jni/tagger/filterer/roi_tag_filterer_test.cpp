/*
 * Checks how three region tag filterers decide which tags describe one image region. A call needs
 * the frame size and the region set beforehand, which run does, and a completed call uses them up,
 * so they are set again for the next one. Thresholds, types and clusters come from a store, either
 * the V8 taxonomy or the small one built here. A region may yield a single Person or People tag;
 * otherwise its foreground tags go through their thresholds and are folded by cluster. The cases
 * pin down which rule wins, what the resulting tags carry and what is logged.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/log_capture.h"
#include "tagger/filterer/roi_tag/PeoplePersonVerifiedROITagFilterer.h"
#include "tagger/filterer/roi_tag/PersonVerifiedROITagFilterer.h"
#include "tagger/filterer/roi_tag/TextPeoplePersonVerifiedROITagFilterer.h"
#include "taxonomy/data/data_factory.h"
#include "taxonomy/data_handler.h"

namespace {

constexpr int kFrame = 1000;
// Centre (500, 500): inside the central rectangle of a 1000 x 1000 frame.
const Rectangle kCentred(400, 400, 600, 600);
// Centre (99, 99): far outside it.
const Rectangle kCorner(0, 0, 199, 199);

// A small taxonomy whose animal-like thresholds the test chooses.
std::shared_ptr<DataHandler> small_store(float animal_threshold) {
  // The parameter goes only to Animal, Animal_bk, Bird, Cat and Dog, so a test can move the
  // off-centre rule without disturbing the person, people and text thresholds.
  nlohmann::json display = nlohmann::json::array();
  // tag_id is the array size before the push, so ids run 0, 1, 2 in the order of the calls below;
  // a row added in the middle shifts the ids after it.
  auto row = [&display](const char* name, float threshold, const char* type, const char* cluster, int priority) {
    display.push_back({{"tag_name", name},
                       {"tag_id", display.size()},
                       {"threshold", threshold},
                       {"type", type},
                       {"cluster", cluster},
                       {"priority_index", priority}});
  };
  row("Animal", animal_threshold, "FG", "Animal", 1);
  // The one row whose cluster differs from its name. It lets the tests see that rules go by
  // cluster and that the result is renamed to the cluster.
  row("Animal_bk", animal_threshold, "FG", "Animal", 2);
  row("Bird", animal_threshold, "FG", "Bird", 1);
  row("Cat", animal_threshold, "FG", "Cat", 1);
  row("Dog", animal_threshold, "FG", "Dog", 1);
  row("Clothing", 0.3f, "FG", "Clothing", 1);
  row("Shoe_on", 0.3f, "FG", "Shoe_on", 1);
  row("Shoe_disp", 0.3f, "FG", "Shoe_disp", 1);
  row("Baby", 0.3f, "FG", "Baby", 1);
  row("Text", 0.3f, "FG", "Text", 1);
  // BG rows do not survive the foreground pass. Person and People can therefore appear in a result
  // only through their own rules, and Beach serves as a tag that must vanish.
  row("Person", 0.4f, "BG", "Person", 1);
  row("People", 0.3f, "BG", "People", 1);
  row("Beach", 0.1f, "BG", "Beach", 1);
  return std::make_shared<DataHandler>(nlohmann::json{{"display", display}, {"baseline", nlohmann::json::array()}});
}

// The defaults "none" and -1 stand for a tag without baseline information, the same values a
// freshly made Person tag is expected to carry.
Entity tag(const std::string& name, float score, const std::string& top_baseline = "none", float top_score = -1.0f) {
  Entity e(name);
  e.score = score;
  e.top_baseline_tag = top_baseline;
  e.top_baseline_score = top_score;
  return e;
}

Entity roi(const std::string& label, float score, Rectangle box = kCentred) {
  Entity e;
  e.object_label = label;
  e.object_score = score;
  e.box = box;
  return e;
}

// Size and region are set on every call because filter clears them. A second call on the same
// filterer without these setters would find no region and return nothing.
template <typename F>
std::vector<Entity> run(F& filterer, const Entity& region, std::vector<Entity> tags) {
  filterer.set_image_dimensions(kFrame, kFrame);
  filterer.set_roi_entities({region});
  return filterer.filter(std::move(tags));
}

// Keeps the order of the entities, so comparing with a list of names also checks the order of the
// result.
std::vector<std::string> names(const std::vector<Entity>& entities) {
  std::vector<std::string> out;
  for (const Entity& e : entities) out.push_back(e.display_string);
  return out;
}

// Compares label and box only. object_score is left out on purpose: a Person tag made from a
// region keeps -1 there.
void expect_on_roi(const Entity& e, const Entity& region) {
  EXPECT_EQ(e.object_label, region.object_label);
  EXPECT_EQ(e.box.left, region.box.left);
  EXPECT_EQ(e.box.top, region.box.top);
  EXPECT_EQ(e.box.right, region.box.right);
  EXPECT_EQ(e.box.bottom, region.box.bottom);
}

}  // namespace

// The winner has the highest top_baseline_score, not the highest score: Text has score 0.9 but
// baseline score 0.1 and loses. Dog and Baby tie at 0.5 and the earlier one, "b", is returned. An
// empty list gives "none".
TEST(PersonVerifiedROITagFilterer, TopBaselineTagOfStrongestEntity) {
  PersonVerifiedROITagFilterer filterer(small_store(0.3f));
  EXPECT_EQ(filterer.get_top_baseline_tag({}), "none");
  EXPECT_EQ(filterer.get_top_baseline_tag({tag("Cat", 0.1f, "a", 0.2f), tag("Dog", 0.1f, "b", 0.5f),
                                           tag("Baby", 0.1f, "c", 0.5f), tag("Text", 0.9f, "d", 0.1f)}),
            "b");
}

// The region's 0.55 exceeds the Person threshold of 0.4, so one new tag replaces the whole list.
// Its score is the region's object_score, 0.55, not Clothing's 0.6, and nothing of Clothing's
// baseline is carried over. The expected 0.4 comes from the V8 data and changes with it.
TEST(PersonVerifiedROITagFilterer, ConfidentPersonBecomesPersonTag) {
  auto v8 = std::make_shared<DataHandler>(DataFactory::get_data(iudl::V8));
  PersonVerifiedROITagFilterer filterer(v8);
  const Entity region = roi("person", 0.55f);
  const std::vector<Entity> out = run(filterer, region, {tag("Clothing", 0.6f, "shirt", 0.5f)});
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].display_string, "Person");
  EXPECT_FLOAT_EQ(out[0].score, 0.55f);
  EXPECT_FLOAT_EQ(out[0].threshold, 0.4f);
  EXPECT_EQ(out[0].top_baseline_tag, "none");
  EXPECT_EQ(out[0].top_baseline_score, -1.0f);
  EXPECT_EQ(out[0].object_score, -1.0f);
  expect_on_roi(out[0], region);
}

// The veto name has the highest baseline score, 0.8, and sits on Animal, which does not survive
// its own threshold. The veto must therefore be looked up in the incoming list; looking it up
// after thresholding would miss it and yield Person.
TEST(PersonVerifiedROITagFilterer, StatueOrSculptureVetoesPersonRule) {
  auto v8 = std::make_shared<DataHandler>(DataFactory::get_data(iudl::V8));
  for (const char* veto : {"human_statue", "sculpture_b"}) {
    SCOPED_TRACE(veto);
    PersonVerifiedROITagFilterer filterer(v8);
    const Entity region = roi("person", 0.55f);
    // Animal is too weak for its 0.92 and Beach is background: only Clothing is left.
    const std::vector<Entity> out =
        run(filterer, region,
            {tag("Animal", 0.5f, veto, 0.8f), tag("Clothing", 0.5f, "shirt", 0.3f), tag("Beach", 0.9f, "sand", 0.2f)});
    ASSERT_EQ(names(out), (std::vector<std::string>{"Clothing"}));
    expect_on_roi(out[0], region);
    EXPECT_FLOAT_EQ(out[0].threshold, 0.31f);
  }
}

// A score equal to the threshold leaves the region to the foreground pass, which keeps Clothing.
// The threshold is read from the store so that the equality is exact; 0.41 is just above its 0.4.
TEST(PersonVerifiedROITagFilterer, PersonScoreMustExceedThresholdStrictly) {
  auto v8 = std::make_shared<DataHandler>(DataFactory::get_data(iudl::V8));
  PersonVerifiedROITagFilterer filterer(v8);
  const float person_threshold = v8->getDisplayThreshold("Person");
  EXPECT_EQ(names(run(filterer, roi("person", person_threshold), {tag("Clothing", 0.5f)})),
            (std::vector<std::string>{"Clothing"}));
  EXPECT_EQ(names(run(filterer, roi("person", 0.41f), {tag("Clothing", 0.5f)})), (std::vector<std::string>{"Person"}));
}

// The label comparison is case-sensitive. With "person", a score of 0.99 would give Person in
// place of Cat.
TEST(VerifiedROITagFilterers, CapitalisedPersonLabelGetsNoPersonRule) {
  auto store = small_store(0.3f);
  PersonVerifiedROITagFilterer a(store);
  PeoplePersonVerifiedROITagFilterer b(store);
  TextPeoplePersonVerifiedROITagFilterer c(store);
  const Entity region = roi("Person", 0.99f);
  const std::vector<Entity> tags = {tag("Cat", 0.9f), tag("Beach", 0.9f)};
  EXPECT_EQ(names(run(a, region, tags)), (std::vector<std::string>{"Cat"}));
  EXPECT_EQ(names(run(b, region, tags)), (std::vector<std::string>{"Cat"}));
  EXPECT_EQ(names(run(c, region, tags)), (std::vector<std::string>{"Cat"}));
}

// The raise depends on the cluster: Animal_bk belongs to Animal and needs 0.8 in the corner, so
// 0.7 fails, while Cat and Dog have clusters of their own and stay at 0.5. The region is labelled
// "object" to keep the person rule out.
TEST(VerifiedROITagFilterers, OffCentreAnimalsNeedRaisedThreshold) {
  struct Case {
    float store_threshold;
    Rectangle box;
    const char* name;
    float score;
    bool kept;
    float threshold;  // carried by the kept tag
  };
  const Case cases[] = {
      {0.3f, kCentred, "Animal", 0.7f, true, 0.3f},
      // min(max(0.3, 0.8), 0.6) = 0.6
      {0.3f, kCorner, "Animal", 0.7f, true, 0.6f},
      // min(max(0.5, 0.8), 1.0) = 0.8
      {0.5f, kCorner, "Animal", 0.7f, false, 0.0f},
      {0.5f, kCentred, "Animal", 0.7f, true, 0.5f},
      {0.5f, kCorner, "Animal_bk", 0.7f, false, 0.0f},
      {0.5f, kCorner, "Bird", 0.7f, false, 0.0f},
      {0.5f, kCorner, "Cat", 0.7f, true, 0.5f},
      {0.5f, kCorner, "Dog", 0.6f, true, 0.5f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(c.box.left) + " with " +
                 std::to_string(c.store_threshold));
    PeoplePersonVerifiedROITagFilterer filterer(small_store(c.store_threshold));
    const std::vector<Entity> out = run(filterer, roi("object", 0.9f, c.box), {tag(c.name, c.score)});
    // For dropped tags the threshold column in the table is only a filler and is not compared.
    if (!c.kept) {
      EXPECT_TRUE(out.empty());
      continue;
    }
    ASSERT_EQ(out.size(), 1u);
    EXPECT_FLOAT_EQ(out[0].threshold, c.threshold);
    EXPECT_EQ(out[0].object_label, "object");
  }
}

TEST(VerifiedROITagFilterers, ForegroundResultFoldsClusters) {
  PersonVerifiedROITagFilterer filterer(small_store(0.3f));
  const std::vector<Entity> out =
      run(filterer, roi("object", 0.9f), {tag("Animal_bk", 0.8f), tag("Animal", 0.9f), tag("Cat", 0.5f)});
  ASSERT_EQ(names(out), (std::vector<std::string>{"Animal", "Cat"}));
  EXPECT_FLOAT_EQ(out[0].score, 0.8f);
}

// No region or no tags gives an empty result, but only a call with both consumes the inputs. The
// size goes back to -1 and the region list is emptied, so a region cannot leak into the next
// image's call.
TEST(VerifiedROITagFilterers, MissingInputsYieldNothingAndInputsAreUsedOnce) {
  auto store = small_store(0.3f);
  PeoplePersonVerifiedROITagFilterer filterer(store);
  EXPECT_TRUE(filterer.filter({tag("Cat", 0.9f)}).empty());

  filterer.set_roi_entities({roi("object", 0.9f)});
  EXPECT_TRUE(filterer.filter({}).empty());
  // An empty tag list changes nothing: the region is still there for the next call.
  EXPECT_EQ(filterer.roi_entities.size(), 1u);

  filterer.set_image_dimensions(kFrame, kFrame);
  EXPECT_EQ(names(filterer.filter({tag("Cat", 0.9f)})), (std::vector<std::string>{"Cat"}));
  EXPECT_TRUE(filterer.roi_entities.empty());
  EXPECT_EQ(filterer.width, -1);
  EXPECT_EQ(filterer.height, -1);
  EXPECT_TRUE(filterer.filter({tag("Cat", 0.9f)}).empty());
}

// The only tag passed in is background, so the result can come from nothing but the region entity
// itself, which keeps its scene category and receives the store's People threshold, 0.3.
TEST(PeoplePersonVerifiedROITagFilterer, PeopleRoiPassesWithPeopleThreshold) {
  auto store = small_store(0.3f);
  for (int variant = 0; variant < 2; ++variant) {
    SCOPED_TRACE(variant);
    std::unique_ptr<IROITagFilterer> filterer;
    if (variant == 0)
      filterer = std::make_unique<PeoplePersonVerifiedROITagFilterer>(store);
    else
      filterer = std::make_unique<TextPeoplePersonVerifiedROITagFilterer>(store);
    // As the ROI filterer hands over several persons.
    Entity people(iudl::SCENE_PEOPLE, "People", 0.4f, Rectangle(0, 0, 0, 0));
    people.object_label = "people";
    people.object_score = 0.4f;
    filterer->set_image_dimensions(kFrame, kFrame);
    filterer->set_roi_entities({people});
    const std::vector<Entity> out = filterer->filter({tag("Beach", 0.9f)});
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].display_string, "People");
    EXPECT_EQ(out[0].object_label, "people");
    EXPECT_EQ(out[0].scene_category, iudl::SCENE_PEOPLE);
    EXPECT_FLOAT_EQ(out[0].score, 0.4f);
    EXPECT_FLOAT_EQ(out[0].threshold, 0.3f);

    // Below the People threshold the final thresholding removes it.
    people.score = 0.2f;
    // The first call used up size and region. Only score is lowered to 0.2 while object_score
    // stays at 0.4, so the removal shows that score is the value compared with 0.3.
    filterer->set_image_dimensions(kFrame, kFrame);
    filterer->set_roi_entities({people});
    EXPECT_TRUE(filterer->filter({tag("Beach", 0.9f)}).empty());
  }
}

// At 0.9 the region would become Person, yet one of these four names in first place stops that.
// The second tag differs from the first in each round, because cluster folding would merge two
// equal names and leave one result instead of two.
TEST(PeoplePersonVerifiedROITagFilterer, PartsOfAPersonOnTopKeepForegroundTags) {
  for (const char* veto : {"Clothing", "Shoe_on", "Shoe_disp", "Baby"}) {
    SCOPED_TRACE(veto);
    PeoplePersonVerifiedROITagFilterer filterer(small_store(0.3f));
    const Entity region = roi("person", 0.9f);
    const std::vector<Entity> out =
        run(filterer, region,
            {tag(veto, 0.6f), tag(std::string(veto) == "Shoe_on" ? "Clothing" : "Shoe_on", 0.5f), tag("Beach", 0.5f)});
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0].display_string, veto);
    for (const Entity& e : out) expect_on_roi(e, region);
  }
  PeoplePersonVerifiedROITagFilterer filterer(small_store(0.3f));
  // Clothing second does not veto.
  EXPECT_EQ(names(run(filterer, roi("person", 0.9f), {tag("Cat", 0.6f), tag("Clothing", 0.5f)})),
            (std::vector<std::string>{"Person"}));
}

// The bypass needs Text first in the list and strictly above its threshold of 0.3. First means
// position, not strength: in the second call Text leads with 0.3 although Clothing has 0.4. The
// "found Text" line only names the leading tag; "found text tag" marks that the bypass was taken.
TEST(TextPeoplePersonVerifiedROITagFilterer, ConfidentTextOnTopBypassesPersonRule) {
  auto store = small_store(0.3f);
  TextPeoplePersonVerifiedROITagFilterer filterer(store);
  sd_test::LogCapture log;
  const Entity region = roi("person", 0.9f);
  const std::vector<Entity> out = run(filterer, region, {tag("Text", 0.5f), tag("Clothing", 0.4f)});
  EXPECT_EQ(names(out), (std::vector<std::string>{"Text", "Clothing"}));
  EXPECT_TRUE(log.has("TQ Debug : found Text"));
  EXPECT_TRUE(log.has("TQ Debug : found text tag"));

  // Text at its threshold is not confident: the person rule applies.
  log.clear();
  EXPECT_EQ(names(run(filterer, region, {tag("Text", 0.3f), tag("Clothing", 0.4f)})),
            (std::vector<std::string>{"Person"}));
  EXPECT_TRUE(log.has("TQ Debug : found Text"));
  EXPECT_FALSE(log.has("TQ Debug : found text tag"));

  // The people-aware filterer without the text rule turns the same region into Person.
  PeoplePersonVerifiedROITagFilterer plain(store);
  EXPECT_EQ(names(run(plain, region, {tag("Text", 0.5f), tag("Clothing", 0.4f)})),
            (std::vector<std::string>{"Person"}));
}

// The first tag is logged before filtering, even a background one like Beach that is about to be
// dropped. Cat in second place is not logged.
TEST(TextPeoplePersonVerifiedROITagFilterer, LogsFirstTagOnEveryCallPastTheGuard) {
  TextPeoplePersonVerifiedROITagFilterer filterer(small_store(0.3f));
  sd_test::LogCapture log;
  run(filterer, roi("object", 0.9f), {tag("Beach", 0.5f), tag("Cat", 0.5f)});
  run(filterer, roi("object", 0.9f), {tag("Beach", 0.5f)});
  EXPECT_EQ(log.count("TQ Debug : found Beach"), 2);
  filterer.set_roi_entities({roi("object", 0.9f)});
  // An empty tag list stops at the guard, logs nothing and leaves the region for the next call.
  filterer.filter({});
  // No region is set here. The single Cat line shows that the one set before the empty call was
  // still there, since without it the guard would have stopped this call too.
  filterer.filter({tag("Cat", 0.5f)});
  EXPECT_EQ(log.count("TQ Debug : found Cat"), 1);
  EXPECT_EQ(log.count("TQ Debug : found Beach"), 2);
}
