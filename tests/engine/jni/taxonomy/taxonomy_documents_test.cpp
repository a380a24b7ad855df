// Checks the embedded taxonomy documents against their expected rows and counts.

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "net/get_json_str_object_detector.h"
#include "taxonomy/data/data_factory.h"
#include "taxonomy_expected.h"

namespace {

using nlohmann::json;
namespace ex = taxonomy_expected;

const std::vector<std::string> kTaxonomyDocs = {"v2", "v3", "v4", "v5", "v5_video", "v6", "v7", "v8"};

// Each document is parsed once for the whole program; the tests only read them.
const json& doc(const std::string& name) {
  static const std::map<std::string, json> docs = [] {
    std::map<std::string, json> d;
    d["v2"] = get_json_str_v2();
    d["v3"] = get_json_str_v3();
    d["v4"] = get_json_str_v4();
    d["v5"] = get_json_str_v5();
    d["v5_video"] = get_json_str_v5_video();
    d["v6"] = get_json_str_v6();
    d["v7"] = get_json_str_v7();
    d["v8"] = get_json_str_v8();
    d["verifier"] = get_json_str_verifier();
    d["detector"] = get_json_str_object_detector();
    return d;
  }();
  return docs.at(name);
}

float as_float(const char* text) { return std::strtof(text, nullptr); }

std::vector<std::string> add_tags(const json& row) {
  if (!row.contains("add_display_tags")) return {};
  return row["add_display_tags"].get<std::vector<std::string>>();
}

std::map<std::string, const json*> rows_by_name(const json& document) {
  std::map<std::string, const json*> out;
  for (const json& r : document["baseline"]) out[r["tag_name"].get<std::string>()] = &r;
  return out;
}

std::set<std::string> display_names(const json& document) {
  std::set<std::string> out;
  for (const json& r : document["display"]) out.insert(r["tag_name"].get<std::string>());
  return out;
}

struct V8Class {
  std::string display;
  float suppress = 0.0f;
  std::vector<std::string> marks;  // Scenery / Greenery
  bool no_home_backup = false;
};

std::vector<std::string> split(const std::string& text, const std::string& sep) {
  std::vector<std::string> out;
  size_t start = 0;
  while (true) {
    size_t at = text.find(sep, start);
    out.push_back(text.substr(start, at - start));
    if (at == std::string::npos) break;
    start = at + sep.size();
  }
  return out;
}

// Reads the expected v8 listing: "Group (n): name (0.3) +Scenery, other, ...".
std::map<std::string, V8Class> v8_listing(std::vector<std::string>* groups_out = nullptr) {
  std::map<std::string, V8Class> out;
  const std::regex line_re(R"(^(\S+) \((\d+)\): (.*)$)");
  for (const char* line : ex::kV8Listing) {
    std::cmatch m;
    EXPECT_TRUE(std::regex_match(line, m, line_re)) << line;
    const std::string group = m[1];
    if (groups_out) groups_out->push_back(group);
    const std::vector<std::string> entries = split(m[3], ", ");
    EXPECT_EQ(static_cast<int>(entries.size()), std::atoi(m[2].str().c_str())) << group;
    for (const std::string& e : entries) {
      std::istringstream words(e);
      std::string name, w;
      words >> name;
      V8Class c;
      c.display = group;
      while (words >> w) {
        if (w == "(no") {
          words >> w;
          c.no_home_backup = true;
        } else if (w.front() == '(') {
          c.suppress = as_float(w.substr(1, w.size() - 2).c_str());
        } else if (w.front() == '+') {
          c.marks.push_back(w.substr(1));
        } else {
          ADD_FAILURE() << "cannot read " << e;
        }
      }
      EXPECT_TRUE(out.emplace(name, c).second) << "listed twice: " << name;
    }
  }
  return out;
}

// add_display_tags that the v8 taxonomy's rules give a class.
std::vector<std::string> v8_rule_tags(const V8Class& c) {
  static const std::map<std::string, std::string> backup = {{"Animal", "Animal_bk"},
                                                            {"Dog", "Animal_bk"},
                                                            {"Cat", "Animal_bk"},
                                                            {"Mountain", "Mountain_bk"},
                                                            {"Mountain_Fall", "Mountain_bk"},
                                                            {"Mountain_Green", "Mountain_bk"},
                                                            {"Sky_Blue", "Sky_Grey_bk"},
                                                            {"Sky_Grey", "Sky_Grey_bk"},
                                                            {"HomeIndoor", "HomeIndoor_bk"},
                                                            {"Restaurant_Indoor", "HomeIndoor_bk"}};
  std::vector<std::string> tags;
  auto it = backup.find(c.display);
  if (it != backup.end() && !(it->second == "HomeIndoor_bk" && c.no_home_backup)) tags.push_back(it->second);
  for (const char* wide : {"Scenery", "Greenery"}) {
    for (const std::string& m : c.marks) {
      if (m == wide) tags.push_back(m);
    }
  }
  return tags;
}

void expect_display_row(const json& row, int tag_id, const char* name, const char* threshold, const char* type,
                        const char* cluster, int priority, const std::string& where) {
  SCOPED_TRACE(where + " " + name);
  ASSERT_TRUE(row.is_object());
  EXPECT_EQ(row.at("tag_name").get<std::string>(), name);
  EXPECT_EQ(row.at("tag_id").get<int>(), tag_id);
  EXPECT_EQ(row.at("threshold").get<float>(), as_float(threshold));
  EXPECT_EQ(row.at("type").get<std::string>(), type);
  EXPECT_EQ(row.at("cluster").get<std::string>(), cluster);
  EXPECT_EQ(row.at("priority_index").get<int>(), priority);
}

TEST(TaxonomyDocuments, HaveTheirRowCountsAndOnlyTheTwoArrays) {
  const std::map<std::string, std::pair<int, int>> counts = {
      {"v2", {27, 1142}}, {"v3", {27, 1124}}, {"v4", {41, 1122}}, {"v5", {41, 1132}},  {"v5_video", {16, 1122}},
      {"v6", {41, 1132}}, {"v7", {42, 1133}}, {"v8", {42, 1133}}, {"verifier", {2, 2}}};
  for (const auto& [name, n] : counts) {
    const json& d = doc(name);
    ASSERT_TRUE(d.is_object()) << name;
    EXPECT_EQ(d.size(), 2u) << name;
    EXPECT_EQ(d.at("display").size(), static_cast<size_t>(n.first)) << name;
    EXPECT_EQ(d.at("baseline").size(), static_cast<size_t>(n.second)) << name;
  }
}

TEST(TaxonomyDocuments, CommonDisplayRows) {
  for (int d = 0; d < 5; ++d) {
    const json& display = doc(ex::kCommonDocs[d])["display"];
    size_t present = 0;
    for (const auto& r : ex::kCommonDisplay) {
      if (r.threshold[d] == nullptr) continue;
      ++present;
      ASSERT_LT(static_cast<size_t>(r.id), display.size()) << ex::kCommonDocs[d] << " " << r.name;
      expect_display_row(display[r.id], r.id, r.name, r.threshold[d], r.type[d], r.cluster, r.priority,
                         ex::kCommonDocs[d]);
    }
    EXPECT_EQ(display.size(), present) << ex::kCommonDocs[d];
  }
}

TEST(TaxonomyDocuments, EarlyDisplayRowsSkipTagIdFive) {
  for (int d = 0; d < 2; ++d) {
    const std::string name = d == 0 ? "v2" : "v3";
    const json& display = doc(name)["display"];
    ASSERT_EQ(display.size(), std::size(ex::kEarlyDisplay));
    for (const auto& r : ex::kEarlyDisplay) {
      expect_display_row(display[r.id], r.tag_id, r.name, r.threshold[d], r.type, r.cluster, r.priority, name);
    }
  }
}

TEST(TaxonomyDocuments, VideoAndVerifierDisplayRows) {
  const std::pair<const char*, const std::vector<ex::SimpleDisplayRow>> tables[] = {
      {"v5_video", {std::begin(ex::kVideoDisplay), std::end(ex::kVideoDisplay)}},
      {"verifier", {std::begin(ex::kVerifierDisplay), std::end(ex::kVerifierDisplay)}}};
  for (const auto& [name, rows] : tables) {
    const json& display = doc(name)["display"];
    ASSERT_EQ(display.size(), rows.size()) << name;
    for (const auto& r : rows) {
      expect_display_row(display[r.id], r.id, r.name, r.threshold, r.type, r.cluster, r.priority, name);
    }
  }
}

TEST(TaxonomyDocuments, VerifierBaselineRows) {
  const json& baseline = doc("verifier")["baseline"];
  ASSERT_EQ(baseline.size(), 2u);
  const char* names[] = {"not_ch", "ch"};
  const char* displays[] = {"Others", "CH"};
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(baseline[i]["tag_name"], names[i]);
    EXPECT_EQ(baseline[i]["tag_id"], i);
    EXPECT_EQ(baseline[i]["suppress_th"].get<float>(), 0.0f);
    EXPECT_EQ(baseline[i]["display_tag"], displays[i]);
    EXPECT_FALSE(baseline[i].contains("add_display_tags"));
  }
}

TEST(TaxonomyDocuments, DetectorLabels) {
  const json& d = doc("detector");
  ASSERT_TRUE(d.is_object());
  EXPECT_EQ(d.size(), 1u);
  const json& tags = d.at("tags");
  ASSERT_EQ(tags.size(), std::size(ex::kDetectorLabels));
  for (size_t i = 0; i < tags.size(); ++i) {
    const auto& e = ex::kDetectorLabels[i];
    EXPECT_EQ(tags[i].at("tag_id").get<int>(), e.tag_id);
    EXPECT_EQ(tags[i].at("tag_name").get<std::string>(), e.name);
    EXPECT_EQ(tags[i].at("threshold").get<float>(), as_float(e.threshold));
    EXPECT_EQ(tags[i].at("cluster_name").get<std::string>(), e.cluster_name);
    EXPECT_EQ(tags[i].at("cluster_id").get<int>(), e.cluster_id);
  }
}

TEST(TaxonomyDocuments, BaselineRowsAreWellFormed) {
  const std::set<std::string> dim_rows = {"pub_indoor", "arena_performance", "discotheque", "stage_indoor"};
  const std::regex snake_case("^[a-z0-9_'&()]+$");
  for (const std::string& name : kTaxonomyDocs) {
    SCOPED_TRACE(name);
    const json& d = doc(name);
    const std::set<std::string> displays = display_names(d);
    std::set<std::string> seen, dim_seen;
    int i = 0;
    for (const json& r : d["baseline"]) {
      ASSERT_TRUE(r.at("tag_name").is_string());
      const std::string tag = r["tag_name"];
      EXPECT_TRUE(std::regex_match(tag, snake_case)) << tag;
      EXPECT_TRUE(seen.insert(tag).second) << "duplicate " << tag;
      EXPECT_TRUE(r.at("tag_id").is_number_integer());
      EXPECT_EQ(r["tag_id"].get<int>(), i) << tag;
      EXPECT_TRUE(r.at("suppress_th").is_number()) << tag;
      EXPECT_TRUE(r.at("display_tag").is_string()) << tag;
      EXPECT_EQ(displays.count(r["display_tag"].get<std::string>()), 1u) << tag;
      ASSERT_TRUE(r.at("add_display_tags").is_array()) << tag;
      std::set<std::string> listed;
      for (const json& t : r["add_display_tags"]) {
        ASSERT_TRUE(t.is_string());
        EXPECT_TRUE(listed.insert(t.get<std::string>()).second) << tag << " lists a tag twice";
        if (name == "v3" && t == "Dim Light Scene") {
          dim_seen.insert(tag);
          continue;
        }
        EXPECT_EQ(displays.count(t.get<std::string>()), 1u) << tag << " lists " << t;
      }
      ++i;
    }
    EXPECT_EQ(dim_seen, name == "v3" ? dim_rows : std::set<std::string>{});
    EXPECT_EQ(displays.count("Dim Light Scene"), 0u);
  }
}

TEST(TaxonomyDocuments, SuppressThresholdDistribution) {
  for (int d = 0; d < 8; ++d) {
    const std::string name = ex::kSuppressDocs[d];
    SCOPED_TRACE(name);
    std::map<float, int> have;
    for (const json& r : doc(name)["baseline"]) ++have[r["suppress_th"].get<float>()];
    std::map<float, int> want;
    for (const auto& row : ex::kSuppressCounts) {
      if (std::strcmp(row.value, "rows") == 0) {
        EXPECT_EQ(doc(name)["baseline"].size(), static_cast<size_t>(std::atoi(row.count[d])));
      } else if (row.count[d] != nullptr) {
        want[as_float(row.value)] = std::atoi(row.count[d]);
      }
    }
    EXPECT_EQ(have, want);
  }
}

struct TagCounts {
  std::map<std::string, int> own, added;
};

const TagCounts& tag_counts(const std::string& name) {
  static std::map<std::string, TagCounts> cache;
  auto it = cache.find(name);
  if (it != cache.end()) return it->second;
  TagCounts& c = cache[name];
  for (const json& r : doc(name)["baseline"]) {
    ++c.own[r["display_tag"].get<std::string>()];
    for (const std::string& t : add_tags(r)) ++c.added[t];
  }
  return c;
}

int count_of(const std::map<std::string, int>& m, const std::string& key) {
  auto it = m.find(key);
  return it == m.end() ? 0 : it->second;
}

void check_tag_counts(const char* const* docs, size_t ndocs, const char* tag, const char* const* counts) {
  for (size_t d = 0; d < ndocs; ++d) {
    const TagCounts& c = tag_counts(docs[d]);
    const int own = count_of(c.own, tag), added = count_of(c.added, tag);
    SCOPED_TRACE(std::string(docs[d]) + " " + tag);
    if (counts[d] == nullptr) {
      EXPECT_EQ(display_names(doc(docs[d])).count(tag), 0u);
      EXPECT_EQ(own + added, 0);
      continue;
    }
    const std::string text = counts[d];
    const size_t plus = text.find(" + ");
    EXPECT_EQ(own, std::atoi(text.substr(0, plus).c_str()));
    EXPECT_EQ(added, plus == std::string::npos ? 0 : std::atoi(text.substr(plus + 3).c_str()));
  }
}

TEST(TaxonomyDocuments, BaselineRowsPerDisplayTag) {
  for (const auto& row : ex::kCommonTagCounts) {
    check_tag_counts(ex::kCommonTagCountsDocs, std::size(ex::kCommonTagCountsDocs), row.tag, row.count);
  }
  for (const auto& row : ex::kEarlyTagCounts) {
    check_tag_counts(ex::kEarlyTagCountsDocs, std::size(ex::kEarlyTagCountsDocs), row.tag, row.count);
  }
  // Every display tag of a document, and every name its rows use, is counted in the tables.
  std::set<std::string> common_tags, early_tags;
  for (const auto& row : ex::kCommonTagCounts) common_tags.insert(row.tag);
  for (const auto& row : ex::kEarlyTagCounts) early_tags.insert(row.tag);
  for (const std::string& name : kTaxonomyDocs) {
    const std::set<std::string>& tags = (name == "v2" || name == "v3") ? early_tags : common_tags;
    for (const std::string& t : display_names(doc(name))) EXPECT_EQ(tags.count(t), 1u) << name << " " << t;
    for (const auto& m : {tag_counts(name).own, tag_counts(name).added}) {
      for (const auto& entry : m) EXPECT_EQ(tags.count(entry.first), 1u) << name << " " << entry.first;
    }
  }
}

TEST(TaxonomyDocuments, V8IsTheListing) {
  std::vector<std::string> groups;
  const std::map<std::string, V8Class> listing = v8_listing(&groups);
  ASSERT_EQ(listing.size(), 1133u);
  // The listing is grouped in the order of the display table.
  std::vector<std::string> display_order;
  for (const json& r : doc("v8")["display"]) display_order.push_back(r["tag_name"]);
  std::vector<std::string> listed_order;
  for (const std::string& g : display_order) {
    if (std::find(groups.begin(), groups.end(), g) != groups.end()) listed_order.push_back(g);
  }
  EXPECT_EQ(groups, listed_order);

  const json& baseline = doc("v8")["baseline"];
  ASSERT_EQ(baseline.size(), listing.size());
  for (const json& r : baseline) {
    const std::string name = r["tag_name"];
    auto it = listing.find(name);
    ASSERT_NE(it, listing.end()) << name;
    EXPECT_EQ(r["display_tag"].get<std::string>(), it->second.display) << name;
    EXPECT_EQ(r["suppress_th"].get<float>(), it->second.suppress) << name;
    EXPECT_EQ(add_tags(r), v8_rule_tags(it->second)) << name;
  }
}

TEST(TaxonomyDocuments, V7DiffersFromV8InTwoValues) {
  const json& v7 = doc("v7");
  const json& v8 = doc("v8");
  ASSERT_EQ(v7["display"].size(), v8["display"].size());
  for (size_t i = 0; i < v8["display"].size(); ++i) {
    json a = v7["display"][i], b = v8["display"][i];
    if (b["tag_name"] == "Sky_Grey") {
      EXPECT_EQ(a["threshold"].get<float>(), 0.94f);
      EXPECT_EQ(b["threshold"].get<float>(), 0.92f);
      a.erase("threshold");
      b.erase("threshold");
    }
    EXPECT_EQ(a, b) << i;
  }
  ASSERT_EQ(v7["baseline"].size(), v8["baseline"].size());
  for (size_t i = 0; i < v8["baseline"].size(); ++i) {
    json a = v7["baseline"][i], b = v8["baseline"][i];
    if (b["tag_name"] == "partial_sky") {
      EXPECT_EQ(a["suppress_th"].get<float>(), 0.6f);
      EXPECT_EQ(b["suppress_th"].get<float>(), 0.5f);
      a.erase("suppress_th");
      b.erase("suppress_th");
    }
    EXPECT_EQ(a, b) << i;
  }
}

TEST(TaxonomyDocuments, DifferencesFromV8) {
  const auto v8 = rows_by_name(doc("v8"));
  for (const auto& e : ex::kDifferences) {
    SCOPED_TRACE(e.doc);
    const auto rows = rows_by_name(doc(e.doc));
    int only = 0, lacked = 0, common = 0, same_id = 0, display = 0, suppress = 0, add = 0;
    for (const auto& [name, r] : rows) {
      auto it = v8.find(name);
      if (it == v8.end()) {
        ++only;
        continue;
      }
      const json& b = *it->second;
      ++common;
      same_id += (*r)["tag_id"] == b["tag_id"];
      display += (*r)["display_tag"] != b["display_tag"];
      suppress += (*r)["suppress_th"].get<float>() != b["suppress_th"].get<float>();
      add += add_tags(*r) != add_tags(b);
    }
    for (const auto& entry : v8) lacked += rows.count(entry.first) == 0;
    EXPECT_EQ(only, e.only_in_doc);
    EXPECT_EQ(lacked, e.lacked);
    EXPECT_EQ(common, e.common);
    EXPECT_EQ(same_id, e.same_id);
    EXPECT_EQ(display, e.display);
    EXPECT_EQ(suppress, e.suppress);
    EXPECT_EQ(add, e.add);
  }
}

TEST(TaxonomyDocuments, CommonOrderAndFixedIds) {
  const json& v8 = doc("v8")["baseline"];
  const char* tail[] = {"small_receipt",   "other_receipt",     "magazine_covers",        "ticket_sinks",
                        "id_card",         "debit_card",        "credit_debit_card_back", "business_cards",
                        "text_whiteboard", "text_presentation", "face_magazine_cover"};
  for (int i = 0; i < 11; ++i) EXPECT_EQ(v8[1122 + i]["tag_name"], tail[i]);
  EXPECT_EQ(v8[455]["tag_name"], "partial_sky");
  EXPECT_EQ(v8[833]["tag_name"], "scene_text");
  EXPECT_EQ(v8[833]["display_tag"], "TextInvalid");
  EXPECT_EQ(v8[1072]["tag_name"], "road_not_in_city_greenery");
  EXPECT_EQ(doc("v7")["baseline"][833]["tag_name"], "scene_text");

  for (const std::string name : {"v4", "v5", "v5_video", "v6", "v7"}) {
    SCOPED_TRACE(name);
    const json& rows = doc(name)["baseline"];
    for (size_t i = 0; i < rows.size(); ++i) {
      std::string want = v8[i]["tag_name"];
      if (i == 833 && name != "v7") want = "signage_board";
      if (i == 1072 && name == "v5_video") want = "road_not_in_city";
      EXPECT_EQ(rows[i]["tag_name"].get<std::string>(), want) << i;
    }
  }
  // The row order follows neither the display tags nor the alphabet.
  bool sorted_by_name = true;
  int group_changes = 0;
  std::set<std::string> tags;
  for (size_t i = 0; i < v8.size(); ++i) {
    tags.insert(v8[i]["display_tag"].get<std::string>());
    if (i == 0) continue;
    sorted_by_name &= v8[i - 1]["tag_name"].get<std::string>() < v8[i]["tag_name"].get<std::string>();
    group_changes += v8[i - 1]["display_tag"] != v8[i]["display_tag"];
  }
  EXPECT_FALSE(sorted_by_name);
  EXPECT_GT(group_changes, static_cast<int>(tags.size()) - 1);
}

TEST(TaxonomyDocuments, NamedDifferencesWithinTheCommonOrder) {
  auto display_of = [](const std::string& d, const std::string& name) {
    return (*rows_by_name(doc(d)).at(name))["display_tag"].get<std::string>();
  };
  auto adds_of = [](const std::string& d, const std::string& name) { return add_tags(*rows_by_name(doc(d)).at(name)); };
  for (const char* building : {"library_outdoor", "g_mosque", "g_church", "general_store_outdoor"}) {
    EXPECT_EQ(display_of("v4", building), "Others") << building;
    for (const char* d : {"v5", "v6", "v7", "v8"}) EXPECT_EQ(display_of(d, building), "City") << d << building;
  }
  for (const char* d : {"v4", "v5", "v6"}) {
    EXPECT_EQ(display_of(d, "partial_sky"), "Others") << d;
    EXPECT_EQ(adds_of(d, "partial_sky"), std::vector<std::string>{"Scenery"}) << d;
  }
  for (const char* d : {"v7", "v8"}) {
    EXPECT_EQ(display_of(d, "partial_sky"), "Scenery") << d;
    EXPECT_TRUE(adds_of(d, "partial_sky").empty()) << d;
  }
  for (const char* d : {"v4", "v5"}) EXPECT_EQ(display_of(d, "ethnic_indian_home_decor_b"), "Others") << d;
  for (const char* d : {"v6", "v7", "v8"}) EXPECT_EQ(display_of(d, "ethnic_indian_home_decor_b"), "HomeIndoor") << d;

  // The classes whose display tag differs from v8, by name.
  auto display_differences = [](const std::string& d) {
    std::set<std::string> out;
    const auto v8 = rows_by_name(doc("v8"));
    for (const auto& [name, r] : rows_by_name(doc(d))) {
      auto it = v8.find(name);
      if (it != v8.end() && (*r)["display_tag"] != (*it->second)["display_tag"]) out.insert(name);
    }
    return out;
  };
  EXPECT_EQ(display_differences("v5"), (std::set<std::string>{"partial_sky", "ethnic_indian_home_decor_b"}));
  EXPECT_EQ(display_differences("v6"), (std::set<std::string>{"partial_sky"}));
  EXPECT_EQ(display_differences("v4"),
            (std::set<std::string>{"partial_sky", "ethnic_indian_home_decor_b", "library_outdoor", "g_mosque",
                                   "g_church", "general_store_outdoor"}));

  // v5_video: every class of a display tag it lacks belongs to Others.
  const std::set<std::string> video_tags = display_names(doc("v5_video"));
  const auto v8 = rows_by_name(doc("v8"));
  int listing_others = 0;
  for (const auto& [name, r] : rows_by_name(doc("v5_video"))) {
    auto it = v8.find(name);
    if (it != v8.end() && video_tags.count((*it->second)["display_tag"].get<std::string>()) == 0) {
      EXPECT_EQ((*r)["display_tag"], "Others") << name;
    }
    for (const std::string& t : add_tags(*r)) listing_others += t == "Others";
  }
  EXPECT_EQ(listing_others, 283);
}

TEST(TaxonomyDocuments, EarlyModelsShareTheirFirstPositions) {
  const json& v2 = doc("v2")["baseline"];
  const json& v3 = doc("v3")["baseline"];
  for (size_t i = 0; i < v3.size(); ++i) {
    if (i < 108) {
      EXPECT_EQ(v2[i]["tag_name"], v3[i]["tag_name"]) << i;
    } else {
      EXPECT_NE(v2[i]["tag_name"], v3[i]["tag_name"]) << i;
    }
  }
  for (const std::string d : {"v2", "v3"}) {
    EXPECT_EQ((*rows_by_name(doc(d)).at("person"))["display_tag"], "Others") << d;
  }
}

TEST(TaxonomyDocuments, ClassesTheCodeNamesArePresent) {
  for (const std::string& d : kTaxonomyDocs) {
    const auto rows = rows_by_name(doc(d));
    for (const char* name : {"human_statue", "sculpture_b", "partial_sky"}) {
      EXPECT_EQ(rows.count(name), 1u) << d << " " << name;
    }
  }
}

}  // namespace
