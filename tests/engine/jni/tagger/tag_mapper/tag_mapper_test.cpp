/*
 * Checks how class scores become display tags and in what order these are reported.
 * get_display_entities gathers the scores of each tag's classes, adds up the three largest (Others
 * takes just the largest) and orders by priority and score; sort_display_entities puts tags that
 * reach their threshold in front, and map gives the final list. DefaultMapper first zeroes weak
 * classes and rescales the rest, while UnsuppressedMapper works on raw values, which is why it
 * serves where exact sums are checked. A small taxonomy keeps those sums traceable by hand, and
 * the last test repeats the rules on the V8 document.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/log_capture.h"
#include "tagger/tag_mapper/DefaultMapper.h"
#include "tagger/tag_mapper/UnsuppressedMapper.h"
#include "taxonomy/data/data_factory.h"
#include "taxonomy/data_handler.h"

namespace {

// Five display tags: three primaries with classes, one primary without, one backup of Food.
// Baseline ids equal row positions; food_d and pair_b carry suppression thresholds.
const char* const kTaxonomy = R"({
  "display": [
    {"tag_name": "Food",    "tag_id": 0, "threshold": 0.5, "type": "FG", "cluster": "Food",   "priority_index": 1},
    {"tag_name": "Others",  "tag_id": 1, "threshold": 0.3, "type": "BG", "cluster": "Others", "priority_index": 1},
    {"tag_name": "Empty",   "tag_id": 2, "threshold": 0.2, "type": "BG", "cluster": "Empty",  "priority_index": 1},
    {"tag_name": "Pair",    "tag_id": 3, "threshold": 0.9, "type": "BG", "cluster": "Pair",   "priority_index": 1},
    {"tag_name": "Food_bk", "tag_id": 4, "threshold": 0.1, "type": "FG", "cluster": "Food",   "priority_index": 2}
  ],
  "baseline": [
    {"tag_name": "food_a", "tag_id": 0, "suppress_th": 0,   "display_tag": "Food",   "add_display_tags": ["Food_bk"]},
    {"tag_name": "food_b", "tag_id": 1, "suppress_th": 0,   "display_tag": "Food",   "add_display_tags": ["Food_bk"]},
    {"tag_name": "food_c", "tag_id": 2, "suppress_th": 0,   "display_tag": "Food",   "add_display_tags": []},
    {"tag_name": "food_d", "tag_id": 3, "suppress_th": 0.5, "display_tag": "Food",   "add_display_tags": []},
    {"tag_name": "oth_a",  "tag_id": 4, "suppress_th": 0,   "display_tag": "Others", "add_display_tags": []},
    {"tag_name": "oth_b",  "tag_id": 5, "suppress_th": 0,   "display_tag": "Others", "add_display_tags": []},
    {"tag_name": "oth_c",  "tag_id": 6, "suppress_th": 0,   "display_tag": "Others", "add_display_tags": []},
    {"tag_name": "pair_a", "tag_id": 7, "suppress_th": 0,   "display_tag": "Pair",   "add_display_tags": []},
    {"tag_name": "pair_b", "tag_id": 8, "suppress_th": 1,   "display_tag": "Pair",   "add_display_tags": []}
  ]
})";

std::shared_ptr<DataHandler> small_store() { return std::make_shared<DataHandler>(nlohmann::json::parse(kTaxonomy)); }

// The pointer leads into the caller's vector, so it holds only while that vector lives unchanged.
// The first match is returned, or null if there is none, so callers assert before they
// dereference.
const Entity* find(const std::vector<Entity>& entities, const std::string& name) {
  for (const Entity& e : entities)
    if (e.display_string == name) return &e;
  return nullptr;
}

std::vector<std::string> names(const std::vector<Entity>& entities) {
  std::vector<std::string> out;
  for (const Entity& e : entities) out.push_back(e.display_string);
  return out;
}

// Leaves the threshold at its default: sort_display_entities looks thresholds and priorities up by
// name in the store.
Entity tagged(const std::string& name, float score) {
  Entity e(name);
  e.score = score;
  return e;
}

}  // namespace

TEST(TagMapperScores, TopThreeSumOthersTakesLargestEmptyIsZero) {
  // Raw values are needed here: with suppression food_d (0.3, threshold 0.5) would drop out of
  // Food's sum.
  UnsuppressedMapper mapper(small_store());
  //                                food_a food_b food_c food_d oth_a oth_b oth_c pair_a pair_b
  const std::vector<float> probs = {0.05f, 0.4f, 0.2f, 0.3f, 0.4f, 0.3f, 0.2f, 0.1f, 0.2f};
  const std::vector<Entity> out = mapper.map(probs);
  ASSERT_EQ(out.size(), 5u);

  const Entity* food = find(out, "Food");
  ASSERT_NE(food, nullptr);
  // The fourth class, food_a at 0.05, is left out; a sum of all would be 0.95.
  EXPECT_FLOAT_EQ(food->score, 0.4f + 0.3f + 0.2f);
  EXPECT_EQ(food->top_baseline_tag, "food_b");
  EXPECT_FLOAT_EQ(food->top_baseline_score, 0.4f);
  EXPECT_FLOAT_EQ(food->threshold, 0.5f);

  const Entity* others = find(out, "Others");
  ASSERT_NE(others, nullptr);
  // Others has classes at 0.4, 0.3 and 0.2, but its score is the largest alone, not their sum of
  // 0.9.
  EXPECT_FLOAT_EQ(others->score, 0.4f);
  EXPECT_EQ(others->top_baseline_tag, "oth_a");

  const Entity* pair = find(out, "Pair");
  ASSERT_NE(pair, nullptr);
  // Fewer than three classes is no error: both are added.
  EXPECT_FLOAT_EQ(pair->score, 0.1f + 0.2f);
  EXPECT_EQ(pair->top_baseline_tag, "pair_b");

  // The backup counts the classes that list it in add_display_tags.
  const Entity* backup = find(out, "Food_bk");
  ASSERT_NE(backup, nullptr);
  // food_a and food_b name Food_bk as an additional tag, so their scores count for Food and again
  // for the backup: 0.45 here.
  EXPECT_FLOAT_EQ(backup->score, 0.05f + 0.4f);
  EXPECT_EQ(backup->top_baseline_tag, "food_b");
  EXPECT_FLOAT_EQ(backup->threshold, 0.1f);

  // A tag without classes is still reported. It scores 0 and keeps the default baseline fields,
  // but its threshold is filled in like the others'.
  const Entity* empty = find(out, "Empty");
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(empty->score, 0.0f);
  EXPECT_EQ(empty->top_baseline_tag, "none");
  EXPECT_EQ(empty->top_baseline_score, -1.0f);
  EXPECT_FLOAT_EQ(empty->threshold, 0.2f);

  // Fields outside the mapping keep the defaults of an entity built from a name.
  for (const Entity& e : out) {
    EXPECT_EQ(e.object_label, "none");
    EXPECT_EQ(e.object_score, -1.0f);
    EXPECT_EQ(e.scene_category, iudl::SCENE_NONE);
    EXPECT_EQ(e.box.left, 0);
    EXPECT_EQ(e.box.top, 0);
    EXPECT_EQ(e.box.right, 0);
    EXPECT_EQ(e.box.bottom, 0);
  }
}

// Scores are Food 0.9, Others 0.4, Pair 0.3, Empty 0 and Food_bk 0.45. The backup comes last for
// its priority 2 although it outscores three primaries, and although it passes its threshold of
// 0.1: thresholds do not count at this stage.
TEST(TagMapperScores, DisplayEntitiesOrderedByPriorityThenScore) {
  UnsuppressedMapper mapper(small_store());
  const std::vector<float> probs = {0.05f, 0.4f, 0.2f, 0.3f, 0.4f, 0.3f, 0.2f, 0.1f, 0.2f};
  const std::vector<Entity> out = mapper.get_display_entities(probs);
  EXPECT_EQ(names(out), (std::vector<std::string>{"Food", "Others", "Pair", "Empty", "Food_bk"}));
  for (const Entity& e : out) EXPECT_FLOAT_EQ(e.threshold, small_store()->getDisplayThreshold(e.display_string));
}

// With all scores zero the primaries must stay in document order, which takes a stable sort. The
// repeats on one mapper show that a call leaves nothing behind that changes the next.
TEST(TagMapperScores, TiesKeepDocumentOrder) {
  UnsuppressedMapper mapper(small_store());
  const std::vector<float> zeros(9, 0.0f);
  for (int run = 0; run < 3; ++run) {
    EXPECT_EQ(names(mapper.get_display_entities(zeros)),
              (std::vector<std::string>{"Food", "Others", "Empty", "Pair", "Food_bk"}));
  }
}

TEST(TagMapperScores, DefaultMapperSuppressesAndRenormalises) {
  auto store = small_store();
  //                                food_a food_b food_c food_d oth_a oth_b oth_c pair_a pair_b
  const std::vector<float> probs = {0.1f, 0.1f, 0.1f, 0.3f, 0.1f, 0.1f, 0.1f, 0.1f, 0.1f};
  // food_d (0.3 <= 0.5) and pair_b (0.1 <= 1) drop out; the other seven share the mass.
  float kept = 0.0f;
  // Added up in a loop rather than written as 0.7, so that the expected value rounds like a
  // running float sum.
  for (int i = 0; i < 7; ++i) kept += 0.1f;

  DefaultMapper suppressed(store);
  const std::vector<Entity> out = suppressed.map(probs);
  const Entity* food = find(out, "Food");
  const Entity* pair = find(out, "Pair");
  ASSERT_NE(food, nullptr);
  ASSERT_NE(pair, nullptr);
  // Each kept class becomes 0.1 / 0.7, about 0.143, so Food gets three of them, about 0.429.
  EXPECT_FLOAT_EQ(food->score, 3.0f * (0.1f / kept));
  // food_a, food_b and food_c are now equal, and the tie goes to the first position.
  EXPECT_EQ(food->top_baseline_tag, "food_a");
  EXPECT_FLOAT_EQ(pair->score, 0.1f / kept);
  EXPECT_EQ(pair->top_baseline_tag, "pair_a");

  // Same store, same scores, no suppression: food_d is back as Food's strongest class and pair_b
  // counts again.
  UnsuppressedMapper raw(store);
  const std::vector<Entity> raw_out = raw.map(probs);
  food = find(raw_out, "Food");
  pair = find(raw_out, "Pair");
  ASSERT_NE(food, nullptr);
  ASSERT_NE(pair, nullptr);
  EXPECT_FLOAT_EQ(food->score, 0.3f + 0.1f + 0.1f);
  EXPECT_EQ(food->top_baseline_tag, "food_d");
  EXPECT_FLOAT_EQ(pair->score, 0.1f + 0.1f);
}

// Reaching the threshold outranks priority, so the backup at 0.8 precedes the primary Food. Among
// those above, priority puts Pair and Others before the backup, and score puts Pair (0.95) before
// Others (0.35).
TEST(TagMapperOrder, ThresholdFirstThenPriorityThenScore) {
  UnsuppressedMapper mapper(small_store());
  // Food 0.4 is below its 0.5; the backup 0.8 is above its 0.1; Others and Pair are above theirs.
  const std::vector<Entity> out = mapper.sort_display_entities(
      {tagged("Food", 0.4f), tagged("Food_bk", 0.8f), tagged("Others", 0.35f), tagged("Pair", 0.95f)});
  EXPECT_EQ(names(out), (std::vector<std::string>{"Pair", "Others", "Food_bk", "Food"}));
}

// If equality counted as below, Food would fall behind both others, since Pair's 0.89 beats its
// 0.5 among the primaries below, and the order would be Food_bk, Pair, Food.
TEST(TagMapperOrder, ThresholdEqualityCountsAsAbove) {
  UnsuppressedMapper mapper(small_store());
  // Food at exactly its threshold comes before a backup above its own; Pair just below comes last.
  const std::vector<Entity> out =
      mapper.sort_display_entities({tagged("Pair", 0.89f), tagged("Food_bk", 0.9f), tagged("Food", 0.5f)});
  EXPECT_EQ(names(out), (std::vector<std::string>{"Food", "Food_bk", "Pair"}));
}

// Both input orders are tried, so neither the names nor the document order can be what breaks the
// tie.
TEST(TagMapperOrder, EntitiesEqualInEveryKeyKeepTheirOrder) {
  UnsuppressedMapper mapper(small_store());
  // Empty (0.2) and Others (0.3) are both above, both primary, equal in score.
  EXPECT_EQ(names(mapper.sort_display_entities({tagged("Empty", 0.5f), tagged("Others", 0.5f)})),
            (std::vector<std::string>{"Empty", "Others"}));
  EXPECT_EQ(names(mapper.sort_display_entities({tagged("Others", 0.5f), tagged("Empty", 0.5f)})),
            (std::vector<std::string>{"Others", "Empty"}));
}

// A separate log capture in each block keeps a line from one call from satisfying the check of
// another.
TEST(TagMapperInput, EmptyOrWrongLengthYieldsNothing) {
  DefaultMapper mapper(small_store());
  {
    sd_test::LogCapture log;
    EXPECT_TRUE(mapper.map({}).empty());
    EXPECT_TRUE(log.has("QK Debug: expected probs.size() > 0"));
  }
  {
    sd_test::LogCapture log;
    // Ten scores are one too many for the nine classes, and the eight below are one too few: the
    // count must match exactly.
    EXPECT_TRUE(mapper.map(std::vector<float>(10, 0.1f)).empty());
    EXPECT_TRUE(log.has("QK Debug: expected probs.size() = no. of base tags"));
    // The two refusals are told apart in the log: a vector that is too long must not be reported
    // as empty.
    EXPECT_FALSE(log.has("QK Debug: expected probs.size() > 0"));
  }
  {
    sd_test::LogCapture log;
    UnsuppressedMapper raw(small_store());
    EXPECT_TRUE(raw.map(std::vector<float>(8, 0.1f)).empty());
    EXPECT_TRUE(log.has("QK Debug: expected probs.size() = no. of base tags"));
  }
}

TEST(TagMapperInput, ClassIdPastTheScoresIsNotRead) {
  // The second row claims an id beyond the two scores the network gives.
  auto store = std::make_shared<DataHandler>(nlohmann::json::parse(R"({
    "display": [{"tag_name": "Food", "tag_id": 0, "threshold": 0.5, "type": "FG"}],
    "baseline": [
      {"tag_name": "a", "tag_id": 0, "suppress_th": 0, "display_tag": "Food"},
      {"tag_name": "b", "tag_id": 7, "suppress_th": 0, "display_tag": "Food"}
    ]})"));
  UnsuppressedMapper mapper(store);
  // Two rows and two scores, so the length check passes and the id itself has to be tested before
  // it is used as an index. Class b (id 7) is skipped: Food scores 0.25, and the 0.75 at position
  // 1 is not credited to b by its row.
  const std::vector<Entity> out = mapper.map({0.25f, 0.75f});
  ASSERT_EQ(out.size(), 1u);
  EXPECT_FLOAT_EQ(out[0].score, 0.25f);
  EXPECT_EQ(out[0].top_baseline_tag, "a");
}

TEST(TagMapperTopN, LargestFirstTiesByPosition) {
  UnsuppressedMapper mapper(small_store());
  std::vector<float> values = {0.2f, 0.5f, 0.1f, 0.5f, 0.3f};
  // Both outputs start with stale content of the wrong length, to show that get_top_n replaces
  // what it is given instead of appending.
  std::vector<int> indices = {9, 9, 9, 9, 9, 9};
  std::vector<float> top = {9.0f};
  // The two 0.5 values tie at positions 1 and 3, and the lower position comes first.
  mapper.get_top_n(indices, top, values, 3);
  EXPECT_EQ(indices, (std::vector<int>{1, 3, 4}));
  EXPECT_EQ(top, (std::vector<float>{0.5f, 0.5f, 0.3f}));

  mapper.get_top_n(indices, top, values, 5);
  EXPECT_EQ(indices, (std::vector<int>{1, 3, 4, 0, 2}));

  // Zero is a valid request and must clear what the previous call left.
  mapper.get_top_n(indices, top, values, 0);
  EXPECT_TRUE(indices.empty());
  EXPECT_TRUE(top.empty());

  // Asking for more than there is gives what there is.
  mapper.get_top_n(indices, top, values, 8);
  EXPECT_EQ(indices.size(), 5u);
  EXPECT_EQ(top.size(), 5u);
}

TEST(TagMapperV8, AnimalBackupSumsStrongestAnimalDogAndCatClasses) {
  auto store = std::make_shared<DataHandler>(DataFactory::get_data(iudl::V8));
  ASSERT_EQ(store->getBaseCount(), 1133);
  const std::vector<int> members = store->getBaseIdsFromDisplay(std::string("Animal_bk"));
  ASSERT_EQ(members.size(), 165u);

  // Pick one Dog, one Cat and one Animal class and give them the three largest values.
  int dog = -1, cat = -1, animal = -1;
  // Takes the first member shown as Dog, as Cat and as Animal. The backup's members span several
  // display tags, and the ids double as positions in the score vector.
  for (int id : members) {
    const std::string display = store->getDisplayTagFromBase(id);
    if (display == "Dog" && dog < 0) dog = id;
    if (display == "Cat" && cat < 0) cat = id;
    if (display == "Animal" && animal < 0) animal = id;
  }
  // -1 means not found; cast to size_t below it would index far outside the vector, hence the
  // fatal checks.
  ASSERT_GE(dog, 0);
  ASSERT_GE(cat, 0);
  ASSERT_GE(animal, 0);

  // The small fill separates a top-three sum from a full one: the other 162 members would add
  // 0.0162 to the expected 0.75.
  std::vector<float> probs(1133, 0.0001f);
  probs[static_cast<size_t>(dog)] = 0.3f;
  probs[static_cast<size_t>(cat)] = 0.25f;
  probs[static_cast<size_t>(animal)] = 0.2f;
  // A class outside the Animal cluster with a larger value does not count.
  const int food = store->getBaseIdsFromDisplay(std::string("Food")).front();
  probs[static_cast<size_t>(food)] = 0.9f;

  UnsuppressedMapper mapper(store);
  const std::vector<Entity> out = mapper.map(probs);
  // map filters nothing: all 42 display tags are returned, however low they score.
  ASSERT_EQ(out.size(), 42u);
  const Entity* backup = find(out, "Animal_bk");
  ASSERT_NE(backup, nullptr);
  EXPECT_FLOAT_EQ(backup->score, 0.3f + 0.25f + 0.2f);
  // The Dog class holds the largest of the three values, so it names the backup's baseline tag.
  EXPECT_EQ(backup->top_baseline_tag, store->getBaseTag(dog));
  EXPECT_FLOAT_EQ(backup->threshold, 0.5f);

  // Reporting order: every tag at or above its threshold precedes every tag below.
  bool below_seen = false;
  // Once a tag below its threshold has been met, a later one at or above it is a failure, so a
  // single pass checks the split.
  for (const Entity& e : out) {
    const bool above = e.score >= store->getDisplayThreshold(e.display_string);
    if (!above) below_seen = true;
    EXPECT_FALSE(above && below_seen) << e.display_string;
  }
}
