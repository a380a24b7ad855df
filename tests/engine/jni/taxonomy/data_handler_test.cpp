#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "support/log_capture.h"
#include "support/taxonomy_documents.h"
#include "taxonomy/data/data_factory.h"
#include "taxonomy/data_handler.h"
#include "taxonomy/display_tag_row.h"

namespace {

using nlohmann::json;

const DataHandler& store(iudl::Version version) {
  static std::map<int, std::unique_ptr<DataHandler>> stores;
  auto& s = stores[version];
  if (!s) s = std::make_unique<DataHandler>(DataFactory::get_data(version));
  return *s;
}

// A small document: display "A" (FG), "B" (BG, backup of A), "C" without cluster and priority.
json small_document() {
  return json::parse(R"({
    "display": [
      {"tag_name": "A", "tag_id": 0, "threshold": 0.4, "type": "FG", "cluster": "A", "priority_index": 1},
      {"tag_name": "B", "tag_id": 7, "threshold": 0.5, "type": "BG", "cluster": "A", "priority_index": 2},
      {"tag_name": "C", "tag_id": 2, "threshold": 1, "type": "fg"}
    ],
    "baseline": [
      {"tag_name": "a0", "tag_id": 0, "suppress_th": 0, "display_tag": "A", "add_display_tags": ["B"]},
      {"tag_name": "a1", "tag_id": 1, "suppress_th": 0.3, "display_tag": "C", "add_display_tags": ["B", "A"]},
      {"tag_name": "a2", "tag_id": 2, "suppress_th": 0.0, "display_tag": "B"},
      {"tag_name": "a3", "tag_id": 3, "suppress_th": 1, "display_tag": "Missing", "add_display_tags": ["Gone", "C"]}
    ]
  })");
}

TEST(DataHandler, AgreesWithEveryEmbeddedDocument) {
  for (iudl::Version v : {iudl::V2, iudl::V3, iudl::V4, iudl::V5, iudl::V5_VIDEO, iudl::V6, iudl::V7, iudl::V8}) {
    SCOPED_TRACE(v);
    const json document = DataFactory::get_data(v);
    const DataHandler& s = store(v);
    ASSERT_EQ(s.getDisplayCount(), static_cast<int>(document["display"].size()));
    ASSERT_EQ(s.getBaseCount(), static_cast<int>(document["baseline"].size()));
    std::map<std::string, int> display_id;
    std::vector<std::vector<int>> lists(document["display"].size());
    for (int i = 0; i < s.getDisplayCount(); ++i) {
      const json& r = document["display"][i];
      const std::string name = r["tag_name"];
      display_id[name] = i;
      EXPECT_EQ(s.getDisplayTag(i), name);
      EXPECT_EQ(s.getDisplayId(name), i);
      EXPECT_EQ(s.getDisplayThreshold(name), r["threshold"].get<float>());
      EXPECT_EQ(s.getDisplayThreshold(i), r["threshold"].get<float>());
      EXPECT_EQ(s.isForegroundCategory(name), r["type"] == "FG");
      EXPECT_EQ(s.getDisplayClusterTag(name), r["cluster"].get<std::string>());
      EXPECT_EQ(s.getDisplayClusterTag(i), r["cluster"].get<std::string>());
      EXPECT_EQ(s.getDisplayTagPriority(name), r["priority_index"].get<int>());
      EXPECT_EQ(s.getDisplayTagPriority(i), r["priority_index"].get<int>());
    }
    for (int b = 0; b < s.getBaseCount(); ++b) {
      const json& r = document["baseline"][b];
      const std::string name = r["tag_name"];
      EXPECT_EQ(s.getBaseTag(b), name);
      EXPECT_EQ(s.getBaseId(name), b);
      auto d = display_id.find(r["display_tag"]);
      ASSERT_NE(d, display_id.end()) << name;
      EXPECT_EQ(s.getDisplayIdFromBase(b), d->second);
      EXPECT_EQ(s.getDisplayTagFromBase(name), r["display_tag"].get<std::string>());
      lists[d->second].push_back(b);
      for (const json& t : r["add_display_tags"]) {
        auto a = display_id.find(t);
        if (a != display_id.end()) lists[a->second].push_back(b);
      }
    }
    for (int i = 0; i < s.getDisplayCount(); ++i) EXPECT_EQ(s.getBaseIdsFromDisplay(i), lists[i]) << i;
  }
}

TEST(DataHandler, V8Lookups) {
  const DataHandler& s = store(iudl::V8);
  EXPECT_EQ(s.getDisplayCount(), 42);
  EXPECT_EQ(s.getBaseCount(), 1133);
  EXPECT_EQ(s.getDisplayId("Food"), 10);
  EXPECT_EQ(s.getDisplayThreshold("Food"), 0.15f);
  EXPECT_EQ(s.getDisplayIdFromBase(s.getBaseId("g_kid")), 2);
  EXPECT_EQ(s.getDisplayTagFromBase("g_kid"), "Baby");
  EXPECT_EQ(s.getBaseId("scene_text"), 833);
  EXPECT_EQ(s.getDisplayTagFromBase(833), "TextInvalid");
  EXPECT_EQ(s.getDisplayClusterTag("Animal_bk"), "Animal");
  EXPECT_EQ(s.getDisplayTagPriority("Animal_bk"), 2);
  EXPECT_EQ(s.getThresholdScalingFactor(), 2.0f);

  // Animal_bk counts every row of Animal, Dog and Cat, in row order.
  std::vector<int> animals;
  for (int b = 0; b < s.getBaseCount(); ++b) {
    const std::string d = s.getDisplayTagFromBase(b);
    if (d == "Animal" || d == "Dog" || d == "Cat") animals.push_back(b);
  }
  EXPECT_EQ(animals.size(), 165u);
  EXPECT_EQ(s.getBaseIdsFromDisplay("Animal_bk"), animals);
}

TEST(DataHandler, DisplayIdIsThePositionNotTheTagId) {
  const DataHandler& s = store(iudl::V2);
  EXPECT_EQ(s.getDisplayId("Food"), 5);
  EXPECT_EQ(s.getDisplayTag(5), "Food");
  EXPECT_EQ(s.getDisplayTag(6), "Greenery");
}

TEST(DataHandler, DisplayNameTheDocumentLacks) {
  const DataHandler& s = store(iudl::V3);
  sd_test::LogCapture log;
  EXPECT_EQ(s.getDisplayThreshold("Dim Light Scene"), 1.0f);
  EXPECT_TRUE(
      log.has("QK Debug DH: Key display_tag=Dim Light Scene not found in display_thresholds, so threshold set to 1"));
  EXPECT_EQ(s.getDisplayId("Dim Light Scene"), -1);
  EXPECT_TRUE(log.has("QK Debug DH: Key display_tag=Dim Light Scene not found"));
  EXPECT_FALSE(s.isForegroundCategory("Dim Light Scene"));
  EXPECT_EQ(s.getDisplayClusterTag("Dim Light Scene"), "");
  EXPECT_EQ(s.getDisplayTagPriority("Dim Light Scene"), 0);

  // The four rows that name it count only for their own display tag.
  for (const char* name : {"pub_indoor", "arena_performance", "discotheque", "stage_indoor"}) {
    const int b = s.getBaseId(name);
    ASSERT_GE(b, 0) << name;
    int lists = 0;
    for (int d = 0; d < s.getDisplayCount(); ++d) {
      for (int id : s.getBaseIdsFromDisplay(d)) lists += id == b;
    }
    EXPECT_EQ(lists, 1) << name;
    EXPECT_EQ(s.getDisplayTagFromBase(b), "Others") << name;
  }
}

TEST(DataHandler, DisplayTagsWithoutBaselineRows) {
  const std::pair<iudl::Version, const char*> cases[] = {{iudl::V2, "Person"},        {iudl::V2, "Group_Mountain"},
                                                         {iudl::V5, "Skyscraper_bk"}, {iudl::V6, "Skyscraper_bk"},
                                                         {iudl::V7, "Skyscraper_bk"}, {iudl::V8, "Skyscraper_bk"}};
  for (const auto& [v, tag] : cases) {
    sd_test::LogCapture log;
    EXPECT_TRUE(store(v).getBaseIdsFromDisplay(tag).empty()) << v << tag;
    EXPECT_TRUE(log.texts().empty()) << v << tag;
  }
  EXPECT_EQ(store(iudl::V4).getBaseIdsFromDisplay("Skyscraper_bk").size(), 12u);
}

TEST(DataHandler, ForegroundTypeChangesBetweenVersions) {
  EXPECT_FALSE(store(iudl::V5).isForegroundCategory("HomeIndoor"));
  EXPECT_TRUE(store(iudl::V6).isForegroundCategory("HomeIndoor"));
  EXPECT_TRUE(store(iudl::V2).isForegroundCategory("Others"));
  EXPECT_FALSE(store(iudl::V8).isForegroundCategory("Others"));
}

TEST(DataHandler, TablesOfASmallDocument) {
  DataHandler s(small_document());
  EXPECT_EQ(s.getDisplayCount(), 3);
  EXPECT_EQ(s.getBaseCount(), 4);
  EXPECT_EQ(s.getDisplayId("B"), 1);  // its position, not its tag_id 7
  EXPECT_EQ(s.getDisplayClusterTag("C"), "C");
  EXPECT_EQ(s.getDisplayTagPriority("C"), 1);
  EXPECT_FALSE(s.isForegroundCategory("C"));  // only "FG" exactly is foreground
  EXPECT_TRUE(s.isForegroundCategory("A"));
  // Each list in row order; a row joins its own display first, then its add tags in their order.
  EXPECT_EQ(s.getBaseIdsFromDisplay("A"), (std::vector<int>{0, 1}));
  EXPECT_EQ(s.getBaseIdsFromDisplay("B"), (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(s.getBaseIdsFromDisplay("C"), (std::vector<int>{1, 3}));
  // Only the display_tag is recorded for a baseline; one that names no display row has none.
  EXPECT_EQ(s.getDisplayIdFromBase(1), 2);
  sd_test::LogCapture log;
  EXPECT_EQ(s.getDisplayIdFromBase("a3"), -1);
  EXPECT_TRUE(log.has("QK Debug DH: Key display_id=3 not found in base_display_mapping"));
  EXPECT_EQ(s.getDisplayId("Missing"), -1);
  EXPECT_EQ(s.getDisplayId("Gone"), -1);
}

TEST(DataHandler, MissesByName) {
  const DataHandler& s = store(iudl::V8);
  {
    sd_test::LogCapture log;
    EXPECT_EQ(s.getBaseId("no_such_class"), -1);
    EXPECT_EQ(log.texts(),
              std::vector<std::string>{"QK Debug DH: Key base_tag=no_such_class not found in base_tag_id_mapping"});
  }
  {
    sd_test::LogCapture log;
    EXPECT_EQ(s.getDisplayIdFromBase("no_such_class"), -1);
    EXPECT_EQ(log.texts(),
              (std::vector<std::string>{"QK Debug DH: Key base_tag=no_such_class not found in base_tag_id_mapping",
                                        "QK Debug DH: Key display_id=-1 not found in base_display_mapping"}));
  }
  {
    sd_test::LogCapture log;
    EXPECT_EQ(s.getDisplayTagFromBase("no_such_class"), "");
    EXPECT_TRUE(log.has("QK Debug DH: Problem in  accessing -1 location from array with length 42"));
  }
  {
    sd_test::LogCapture log;
    EXPECT_TRUE(s.getBaseIdsFromDisplay("Nope").empty());
    EXPECT_EQ(log.texts(), (std::vector<std::string>{"QK Debug DH: Key display_tag=Nope not found",
                                                     "QK Debug DH: Key display_id=-1 not found"}));
  }
  {
    sd_test::LogCapture log;
    EXPECT_EQ(s.getDisplayThreshold("Nope"), 1.0f);
    EXPECT_EQ(s.getDisplayClusterTag("Nope"), "");
    EXPECT_EQ(s.getDisplayTagPriority("Nope"), 0);
    EXPECT_FALSE(s.isForegroundCategory("Nope"));
    EXPECT_EQ(log.texts(),
              std::vector<std::string>{
                  "QK Debug DH: Key display_tag=Nope not found in display_thresholds, so threshold set to 1"});
  }
}

TEST(DataHandler, IdsOutsideTheTables) {
  const DataHandler& s = store(iudl::V8);
  const struct {
    int id;
    bool base;
    const char* message;
  } cases[] = {
      {1133, true, "QK Debug DH: Problem in  accessing 1133 location from array with length 1133"},
      {-1, true, "QK Debug DH: Problem in  accessing -1 location from array with length 1133"},
      {42, false, "QK Debug DH: Problem in  accessing 42 location from array with length 42"},
      {-7, false, "QK Debug DH: Problem in  accessing -7 location from array with length 42"},
  };
  for (const auto& c : cases) {
    sd_test::LogCapture log;
    EXPECT_EQ(c.base ? s.getBaseTag(c.id) : s.getDisplayTag(c.id), "") << c.id;
    EXPECT_EQ(log.texts(), std::vector<std::string>{c.message}) << c.id;
  }
  sd_test::LogCapture log;
  EXPECT_TRUE(s.getBaseIdsFromDisplay(42).empty());
  EXPECT_TRUE(log.has("QK Debug DH: Key display_id=42 not found"));
  EXPECT_EQ(s.getDisplayIdFromBase(5000), -1);
  EXPECT_TRUE(log.has("QK Debug DH: Key display_id=5000 not found in base_display_mapping"));
  log.clear();
  EXPECT_EQ(s.getDisplayThreshold(99), 1.0f);
  EXPECT_EQ(s.getDisplayClusterTag(99), "");
  EXPECT_EQ(s.getDisplayTagPriority(99), 0);
  EXPECT_EQ(log.count("QK Debug DH: Problem in  accessing 99 location from array with length 42"), 3);
}

TEST(DataHandler, SuppressBaseProbs) {
  const json document = json::parse(R"({"display": [{"tag_name": "D", "tag_id": 0, "threshold": 0.5, "type": "BG"}],
    "baseline": [
      {"tag_name": "x", "tag_id": 0, "suppress_th": 0, "display_tag": "D"},
      {"tag_name": "y", "tag_id": 1, "suppress_th": 0.3, "display_tag": "D"},
      {"tag_name": "z", "tag_id": 2, "suppress_th": 0, "display_tag": "D"}]})");
  DataHandler s(document);

  std::vector<float> p = {0.5f, 0.3f, 0.2f};
  s.suppressBaseProbs(p);
  EXPECT_EQ(p, (std::vector<float>{0.5f / 0.7f, 0.0f, 0.2f / 0.7f}));

  // A probability above its threshold survives; beyond the table the threshold is 0.
  p = {0.0f, 0.31f, 0.0f, 0.2f};
  s.suppressBaseProbs(p);
  EXPECT_FLOAT_EQ(p[1], 0.31f / 0.51f);
  EXPECT_FLOAT_EQ(p[3], 0.2f / 0.51f);
  EXPECT_EQ(p[0], 0.0f);

  std::vector<float> empty;
  s.suppressBaseProbs(empty);
  EXPECT_TRUE(empty.empty());

  // Everything suppressed: the zeros stay zeros instead of turning into NaN.
  p = {0.0f, 0.3f, -0.1f};
  s.suppressBaseProbs(p);
  EXPECT_EQ(p, (std::vector<float>{0.0f, 0.0f, 0.0f}));
}

TEST(DataHandler, SuppressWithTheV8Thresholds) {
  const DataHandler& s = store(iudl::V8);
  // drink_top_view has suppress_th 1: even a certain score is suppressed.
  std::vector<float> p(1133, 0.0f);
  const int drink = s.getBaseId("drink_top_view");
  const int sky = s.getBaseId("partial_sky");
  p[drink] = 1.0f;
  p[sky] = 0.5f;  // equal to its threshold
  s.suppressBaseProbs(p);
  for (float v : p) EXPECT_EQ(v, 0.0f);
  p.assign(1133, 0.0f);
  p[sky] = 0.6f;
  p[drink] = 0.4f;
  s.suppressBaseProbs(p);
  EXPECT_EQ(p[sky], 1.0f);
  EXPECT_EQ(p[drink], 0.0f);
}

TEST(DataHandler, ConstructionFailures) {
  EXPECT_THROW(DataHandler(json(0)), json::type_error);
  {
    sd_test::LogCapture log;
    EXPECT_THROW(DataHandler(DataFactory::get_data(iudl::V6_ALT)), json::type_error);
    EXPECT_TRUE(log.has("No data found for version: 9"));
  }

  json d = small_document();
  d["display"][0].erase("threshold");
  EXPECT_THROW(DataHandler{d}, json::type_error);
  d = small_document();
  d["baseline"][1]["tag_id"] = "1";
  EXPECT_THROW(DataHandler{d}, json::type_error);
  d = small_document();
  d["baseline"][2].erase("suppress_th");
  EXPECT_THROW(DataHandler{d}, json::type_error);
  d = small_document();
  d["baseline"][0]["add_display_tags"] = "B";
  EXPECT_THROW(DataHandler{d}, json::type_error);
  d = small_document();
  d["display"][1]["priority_index"] = "2";
  EXPECT_THROW(DataHandler{d}, json::type_error);
}

TEST(DataHandler, MissingPartsGiveEmptyTables) {
  json d = small_document();
  d.erase("baseline");
  DataHandler no_baseline(d);
  EXPECT_EQ(no_baseline.getDisplayCount(), 3);
  EXPECT_EQ(no_baseline.getBaseCount(), 0);
  EXPECT_TRUE(no_baseline.getBaseIdsFromDisplay("A").empty());

  d = small_document();
  d.erase("display");
  DataHandler no_display(d);
  EXPECT_EQ(no_display.getDisplayCount(), 0);
  EXPECT_EQ(no_display.getBaseCount(), 4);
  EXPECT_EQ(no_display.getBaseId("a2"), 2);
  sd_test::LogCapture log;
  EXPECT_EQ(no_display.getDisplayIdFromBase(2), -1);
}

// Every document the factory hands out (the tagger versions 2 to 10 that have one, and the
// verifier's), then hand-made ones whose quirks the precomputed rows must follow: a display name
// given twice (the lookups by name answer with its last row), baseline ids that are not row
// positions, a class joining displays only by add_display_tags, and names no display row has.
std::vector<std::pair<std::string, json>> documents_to_gather() {
  std::vector<std::pair<std::string, json>> docs = sd_test::every_taxonomy_document();
  docs.emplace_back("small", small_document());
  docs.emplace_back("twice named", sd_test::twice_named_document());
  return docs;
}

TEST(DataHandler, GatheredRowsAnswerAsTheLookups) {
  for (const auto& [label, document] : documents_to_gather()) {
    SCOPED_TRACE(label);
    const DataHandler s(document);
    const std::vector<DisplayTagRow>& rows = s.getDisplayRows();
    const std::vector<int32_t>& ids = s.getDisplayBaseIds();
    ASSERT_EQ(rows.size(), static_cast<std::size_t>(s.getDisplayCount()));
    sd_test::LogCapture log;
    for (int i = 0; i < s.getDisplayCount(); ++i) {
      SCOPED_TRACE(i);
      const DisplayTagRow& row = rows[static_cast<std::size_t>(i)];
      const std::string name = s.getDisplayTag(i);
      EXPECT_EQ(row.threshold, s.getDisplayThreshold(name));
      EXPECT_EQ(row.priority, s.getDisplayTagPriority(name));
      EXPECT_EQ(row.foreground, s.isForegroundCategory(name));
      EXPECT_EQ(row.cluster, s.getDisplayClusterTag(name));
      EXPECT_TRUE(row.has_base_list);
      ASSERT_LE(row.first_base + row.base_count, ids.size());
      const std::vector<int> span(ids.begin() + static_cast<std::ptrdiff_t>(row.first_base),
                                  ids.begin() + static_cast<std::ptrdiff_t>(row.first_base + row.base_count));
      EXPECT_EQ(span, s.getBaseIdsFromDisplay(i));
      // The row found by name is the one the name's lookups answer from.
      EXPECT_EQ(s.findDisplayRow(name), &rows[static_cast<std::size_t>(s.getDisplayId(name))]);
    }
    // Every list once, in display order: no id is left over.
    std::size_t listed = 0;
    for (const DisplayTagRow& row : rows) {
      EXPECT_EQ(row.first_base, listed);
      listed += row.base_count;
    }
    EXPECT_EQ(listed, ids.size());
    EXPECT_TRUE(log.texts().empty());

    // The suppression thresholds by id, against the document's rows (0 where no row has the id).
    std::map<int, float> suppress;
    for (const json& r : document["baseline"]) suppress[r["tag_id"].get<int>()] = r["suppress_th"].get<float>();
    for (int b = -1; b < s.getBaseCount() + 12; ++b) {
      const auto it = suppress.find(b);
      EXPECT_EQ(s.getBaseSuppressThreshold(b), it == suppress.end() ? 0.0f : it->second) << b;
    }
  }
}

TEST(DataHandler, RowsOfANameGivenTwice) {
  const DataHandler s(sd_test::twice_named_document());
  const std::vector<DisplayTagRow>& rows = s.getDisplayRows();
  ASSERT_EQ(rows.size(), 3u);
  // Both rows named A answer with the last one's values; the baseline rows naming A join the last
  // one's list (they find it by name), so the first keeps an empty list of its own.
  for (std::size_t i : {0u, 2u}) {
    EXPECT_EQ(rows[i].threshold, 0.2f) << i;
    EXPECT_EQ(rows[i].priority, 3) << i;
    EXPECT_FALSE(rows[i].foreground) << i;
    EXPECT_EQ(rows[i].cluster, "Z") << i;
  }
  EXPECT_EQ(rows[1].cluster, "Others");
  EXPECT_EQ(rows[1].priority, 1);
  EXPECT_EQ(s.findDisplayRow("A"), &rows[2]);
  EXPECT_TRUE(s.getBaseIdsFromDisplay(0).empty());
  EXPECT_EQ(s.getBaseIdsFromDisplay(2), (std::vector<int>{4, 0}));
  EXPECT_EQ(s.getBaseIdsFromDisplay(1), (std::vector<int>{0, 1}));
  EXPECT_EQ(rows[0].base_count, 0u);
  EXPECT_EQ(rows[2].base_count, 2u);
  // Id 4 lies beyond the three baseline rows; its threshold is still found by id.
  EXPECT_EQ(s.getBaseSuppressThreshold(4), 0.25f);
  EXPECT_EQ(s.getBaseSuppressThreshold(2), 0.0f);

  // A name no row has: no row, and no line (the lookups a caller falls back to log their own).
  sd_test::LogCapture log;
  EXPECT_EQ(s.findDisplayRow("Nowhere"), nullptr);
  EXPECT_EQ(s.findDisplayRow(""), nullptr);
  EXPECT_TRUE(log.texts().empty());
}

// The suppression reads its thresholds by position now; the result must be the one the thresholds
// by id give, for every document, with the same float operations in the same order.
TEST(DataHandler, SuppressionOfEveryDocumentAsByItsIds) {
  for (const auto& [label, document] : documents_to_gather()) {
    SCOPED_TRACE(label);
    const DataHandler s(document);
    std::map<int, float> suppress;
    for (const json& r : document["baseline"]) suppress[r["tag_id"].get<int>()] = r["suppress_th"].get<float>();
    // Longer than the baseline list too, where the hand-made ids lie beyond it.
    const std::size_t n = static_cast<std::size_t>(s.getBaseCount()) + 8;
    for (unsigned seed : {1u, 2u, 3u}) {
      std::vector<float> p(n);
      unsigned x = seed * 2654435761u;
      for (float& v : p) {
        x = x * 1664525u + 1013904223u;
        // Quarters, so that many probabilities equal their thresholds exactly.
        v = static_cast<float>((x >> 24) % 5) * 0.25f;
      }
      std::vector<float> expected = p;
      float sum = 0.0f;
      for (std::size_t i = 0; i < n; ++i) {
        const auto it = suppress.find(static_cast<int>(i));
        if (!(expected[i] > (it == suppress.end() ? 0.0f : it->second))) expected[i] = 0.0f;
        sum += expected[i];
      }
      if (sum != 0.0f)
        for (float& v : expected) v = v / sum;
      s.suppressBaseProbs(p);
      EXPECT_EQ(p, expected) << seed;
    }
  }
}

}  // namespace
