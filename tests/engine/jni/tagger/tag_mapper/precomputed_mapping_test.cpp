// The mappers read the store's precomputed rows instead of looking tags up by name. Here a plain
// mapping written with the lookups alone (names, thresholds and priorities by name, the baseline
// lists and names by id, the heap of get_top_n) is the reference; the mappers must give the same
// entities field for field, bit for bit, and the same log lines, for every taxonomy document and
// for probability vectors chosen to expose a fault: ties everywhere, equal thresholds, NaN and
// infinities, everything suppressed, and documents with a name given twice or ids past the scores.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/entity_text.h"
#include "support/log_capture.h"
#include "support/taxonomy_documents.h"
#include "tagger/tag_mapper/DefaultMapper.h"
#include "tagger/tag_mapper/DefaultROITagMapper.h"
#include "tagger/tag_mapper/SuppressionConstrainedMapper.h"
#include "tagger/tag_mapper/UnsuppressedMapper.h"
#include "taxonomy/data/data_factory.h"
#include "taxonomy/data_handler.h"

namespace {

using nlohmann::json;

std::vector<Entity> in_order(std::vector<Entity> entities, const std::vector<std::size_t>& order) {
  std::vector<Entity> out;
  for (std::size_t i : order) out.push_back(std::move(entities[i]));
  return out;
}

// The mapping by the store's lookups, as the mappers did it before they read rows; the lines the
// mapper itself logs go to lines.
std::vector<Entity> mapped_by_lookups(ITagMapper& heap, const DataHandler& s, std::vector<float> probs, bool suppress,
                                      std::vector<std::string>& lines) {
  if (suppress && !probs.empty()) {
    float sum = 0.0f;
    for (std::size_t i = 0; i < probs.size(); ++i) {
      if (!(probs[i] > s.getBaseSuppressThreshold(static_cast<int>(i)))) probs[i] = 0.0f;
      sum += probs[i];
    }
    if (sum != 0.0f)
      for (float& p : probs) p = p / sum;
  }
  if (probs.empty()) {
    lines.push_back("QK Debug: expected probs.size() > 0");
    return {};
  }
  if (probs.size() != static_cast<std::size_t>(s.getBaseCount())) {
    lines.push_back("QK Debug: expected probs.size() = no. of base tags");
    return {};
  }
  std::vector<Entity> entities;
  for (int i = 0; i < s.getDisplayCount(); ++i) {
    const std::string name = s.getDisplayTag(i);
    Entity entity(name);
    std::vector<float> scores;
    std::vector<int> ids;
    for (int id : s.getBaseIdsFromDisplay(i)) {
      if (id < 0 || static_cast<std::size_t>(id) >= probs.size()) {
        lines.push_back("QK Debug: base id " + std::to_string(id) + " outside probs of size " +
                        std::to_string(probs.size()));
        continue;
      }
      scores.push_back(probs[static_cast<std::size_t>(id)]);
      ids.push_back(id);
    }
    const int n = std::min(static_cast<int>(scores.size()), 3);
    std::vector<int> top;
    std::vector<float> values;
    heap.get_top_n(top, values, scores, n);
    float score = 0.0f;
    if (n > 0) {
      if (name == "Others") {
        score = values[0];
      } else {
        for (int k = 0; k < n; ++k) score += values[static_cast<std::size_t>(k)];
      }
      entity.top_baseline_tag = s.getBaseTag(ids[static_cast<std::size_t>(top[0])]);
      entity.top_baseline_score = values[0];
    }
    entity.score = score;
    entities.push_back(std::move(entity));
  }
  std::vector<std::size_t> order(entities.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    const int pa = s.getDisplayTagPriority(entities[a].display_string);
    const int pb = s.getDisplayTagPriority(entities[b].display_string);
    if (pa != pb) return pa < pb;
    return entities[a].score > entities[b].score;
  });
  entities = in_order(std::move(entities), order);
  for (Entity& e : entities) e.threshold = s.getDisplayThreshold(e.display_string);

  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    const Entity& x = entities[a];
    const Entity& y = entities[b];
    const bool ax = x.score >= s.getDisplayThreshold(x.display_string);
    const bool ay = y.score >= s.getDisplayThreshold(y.display_string);
    if (ax != ay) return ax;
    const int px = s.getDisplayTagPriority(x.display_string);
    const int py = s.getDisplayTagPriority(y.display_string);
    if (px != py) return px < py;
    return x.score > y.score;
  });
  return in_order(std::move(entities), order);
}

struct Case {
  std::string label;
  std::shared_ptr<DataHandler> store;
  std::vector<float> probs;
};

// Deterministic pseudo-random values in [0, 1), or quarters of one when ties are wanted.
std::vector<float> pseudo_random(std::size_t n, unsigned seed, bool quarters) {
  std::vector<float> p(n);
  unsigned x = seed * 2654435761u + 1u;
  for (float& v : p) {
    x = x * 1664525u + 1013904223u;
    v = quarters ? static_cast<float>((x >> 24) % 5) * 0.25f : static_cast<float>(x >> 8) / 16777216.0f;
  }
  return p;
}

std::vector<Case> cases() {
  std::vector<Case> out;
  for (const auto& [label, document] : sd_test::every_taxonomy_document()) {
    auto store = std::make_shared<DataHandler>(document);
    const std::size_t n = static_cast<std::size_t>(store->getBaseCount());
    out.push_back({label + ", random", store, pseudo_random(n, 7, false)});
    out.push_back({label + ", quarters", store, pseudo_random(n, 8, true)});
    // Every class alike: every display tag ties with its neighbours and inside itself.
    out.push_back({label + ", uniform", store, std::vector<float>(n, 1.0f / static_cast<float>(n))});
    out.push_back({label + ", zeros", store, std::vector<float>(n, 0.0f)});
    // Display thresholds met exactly: the first class of each display tag at its threshold.
    std::vector<float> at_threshold(n, 0.0f);
    for (const DisplayTagRow& row : store->getDisplayRows()) {
      if (row.base_count > 0)
        at_threshold[static_cast<std::size_t>(store->getDisplayBaseIds()[row.first_base])] = row.threshold;
    }
    out.push_back({label + ", at thresholds", store, at_threshold});
    std::vector<float> odd = pseudo_random(n, 9, false);
    odd[n / 3] = std::numeric_limits<float>::quiet_NaN();
    odd[n / 2] = std::numeric_limits<float>::infinity();
    odd[n / 5] = -std::numeric_limits<float>::infinity();
    odd[n / 7] = -0.0f;
    out.push_back({label + ", NaN and infinities", store, odd});
  }
  auto twice = std::make_shared<DataHandler>(sd_test::twice_named_document());
  out.push_back({"twice named", twice, {0.6f, 0.3f, 0.1f}});
  out.push_back({"twice named, ties", twice, {0.5f, 0.5f, 0.5f}});
  out.push_back({"wrong length", twice, {0.5f, 0.5f}});
  out.push_back({"empty", twice, {}});
  return out;
}

TEST(PrecomputedMapping, MappersGiveWhatTheLookupsGive) {
  for (const Case& c : cases()) {
    SCOPED_TRACE(c.label);
    for (bool suppress : {true, false}) {
      SCOPED_TRACE(suppress ? "suppressed" : "raw");
      DefaultMapper default_mapper(c.store);
      UnsuppressedMapper unsuppressed(c.store);
      ITagMapper& mapper = suppress ? static_cast<ITagMapper&>(default_mapper) : unsuppressed;

      std::vector<std::string> expected_log;
      std::vector<Entity> expected;
      {
        // The reference's lookups all hit, so the only lines are the mapper's own.
        sd_test::LogCapture log;
        expected = mapped_by_lookups(mapper, *c.store, c.probs, suppress, expected_log);
        ASSERT_TRUE(log.texts().empty());
      }
      sd_test::LogCapture log;
      const std::vector<Entity> got = mapper.map(c.probs);
      EXPECT_EQ(sd_test::entity_texts(got), sd_test::entity_texts(expected));
      EXPECT_EQ(log.texts(), expected_log);
    }
  }
}

// The region mappers share the path; a region's box lands on every tag and changes nothing else.
TEST(PrecomputedMapping, RegionMappersGiveWhatTheLookupsGive) {
  for (const Case& c : cases()) {
    SCOPED_TRACE(c.label);
    for (const char* label : {"person", "object"}) {
      auto roi = std::make_shared<Entity>();
      roi->object_label = label;
      roi->box = Rectangle(3, 4, 50, 60);
      SuppressionConstrainedMapper constrained(c.store);
      DefaultROITagMapper plain(c.store);
      constrained.set_roi_entity(roi);
      plain.set_roi_entity(roi);

      std::vector<Entity> expected_constrained;
      std::vector<Entity> expected_plain;
      std::vector<std::string> lines;
      {
        sd_test::LogCapture quiet;
        expected_constrained = mapped_by_lookups(constrained, *c.store, c.probs, std::string(label) != "person", lines);
        expected_plain = mapped_by_lookups(plain, *c.store, c.probs, true, lines);
      }
      sd_test::LogCapture log;
      for (Entity& e : expected_constrained) e.box = roi->box;
      for (Entity& e : expected_plain) e.box = roi->box;
      EXPECT_EQ(sd_test::entity_texts(constrained.map(c.probs)), sd_test::entity_texts(expected_constrained)) << label;
      EXPECT_EQ(sd_test::entity_texts(plain.map(c.probs)), sd_test::entity_texts(expected_plain)) << label;
      EXPECT_EQ(log.texts(), lines) << label;
    }
  }
}

// sort_display_entities on its own: names the store has read their rows, names it lacks take the
// lookups (threshold 1 with its line, priority 0), in the same order as before.
TEST(PrecomputedMapping, SortingByNameKeepsTheLookupsAnswers) {
  auto store = std::make_shared<DataHandler>(DataFactory::get_data(iudl::V8));
  DefaultMapper mapper(store);
  auto entity = [](const char* name, float score) {
    Entity e(name);
    e.score = score;
    return e;
  };
  // Food's threshold is 0.15 and Animal_bk a backup (priority 2); Nope is no display tag.
  const std::vector<Entity> input = {entity("Nope", 0.99f), entity("Animal_bk", 0.9f), entity("Food", 0.15f),
                                     entity("Nope", 1.0f),  entity("Food", 0.1499f),   entity("Others", 0.9f)};
  sd_test::LogCapture log;
  const std::vector<Entity> sorted = mapper.sort_display_entities(input);
  std::vector<std::string> order;
  for (const Entity& e : sorted) order.push_back(e.display_string + " " + std::to_string(e.score));
  // Above their thresholds first (Nope needs 1, Food 0.15, Animal_bk 0.5, Others 0.99), then by
  // priority (0 for a name the store lacks, 1 for primaries, 2 for Animal_bk), then by score.
  EXPECT_EQ(order, (std::vector<std::string>{"Nope 1.000000", "Food 0.150000", "Animal_bk 0.900000", "Nope 0.990000",
                                             "Others 0.900000", "Food 0.149900"}));
  EXPECT_EQ(log.count("QK Debug DH: Key display_tag=Nope not found in display_thresholds, so threshold set to 1"), 2);
  EXPECT_EQ(log.texts().size(), 2u);
}

}  // namespace
