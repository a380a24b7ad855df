#include "taxonomy/data_handler.h"

#include <utility>

#include "utils/kav_log.h"

namespace {

using nlohmann::json;

// A required row member. A missing one reads as null, so that converting it raises the JSON
// library's type error just like a member of the wrong type.
const json& required(const json& row, const char* key) {
  static const json null_value;
  if (row.is_object()) {
    auto it = row.find(key);
    if (it != row.end()) return *it;
  }
  return null_value;
}

// A top-level array of the document: a document without it gives empty tables for that array, while
// a value that is no object at all raises the JSON library's type error.
const json& section(const json& document, const char* key) {
  static const json empty_array = json::array();
  if (document.is_object() && !document.contains(key)) return empty_array;
  return document.at(key);
}

// The name at position id of a tag list; an empty name, with a log line, for a position outside it.
std::string tag_at(const std::vector<std::string>& tags, int id) {
  if (id < 0 || static_cast<size_t>(id) >= tags.size()) {
    KAV_LOG("QK Debug DH: Problem in  accessing %d location from array with length %d", id,
            static_cast<int>(tags.size()));
    return "";
  }
  return tags[static_cast<size_t>(id)];
}

// The value stored under key, or null when there is none.
template <class Map>
const typename Map::mapped_type* find_value(const Map& map, const typename Map::key_type& key) {
  auto it = map.find(key);
  return it == map.end() ? nullptr : &it->second;
}

}  // namespace

DataHandler::DataHandler(const nlohmann::json& document) { initialize(document); }

void DataHandler::initialize(const nlohmann::json& document) {
  const json& display = section(document, "display");
  const json& baseline = section(document, "baseline");

  int32_t i = 0;
  for (const json& row : display) {
    std::string name = required(row, "tag_name").get<std::string>();
    display_tags.push_back(name);
    display_tag_id_mapping[name] = i;
    display_thresholds[name] = required(row, "threshold").get<float>();
    display_base_mapping[i] = {};
    display_types[name] = required(row, "type").get<std::string>();
    display_clusters[name] = row.value("cluster", name);
    display_priorities[name] = row.value("priority_index", int32_t{1});
    ++i;
  }

  for (const json& row : baseline) {
    std::string display_name = required(row, "display_tag").get<std::string>();
    auto display_it = display_tag_id_mapping.find(display_name);
    const bool has_display = display_it != display_tag_id_mapping.end();

    int32_t b = required(row, "tag_id").get<int32_t>();
    std::string name = required(row, "tag_name").get<std::string>();
    base_tags.push_back(name);
    base_tag_id_mapping[name] = b;
    if (has_display) base_display_mapping[b] = display_it->second;
    base_suppress_thresholds[b] = required(row, "suppress_th").get<float>();
    if (has_display) display_base_mapping[display_it->second].push_back(b);

    if (row.contains("add_display_tags")) {
      // A name the display pass did not see joins the class to nothing.
      for (const std::string& extra : row["add_display_tags"].get<std::vector<std::string>>()) {
        auto extra_it = display_tag_id_mapping.find(extra);
        if (extra_it != display_tag_id_mapping.end()) display_base_mapping[extra_it->second].push_back(b);
      }
    }
  }
  gather_rows();
}

void DataHandler::gather_rows() {
  display_rows.clear();
  display_base_ids.clear();
  base_suppress_by_id.clear();
  display_rows.reserve(display_tags.size());
  for (std::size_t i = 0; i < display_tags.size(); ++i) {
    const std::string& name = display_tags[i];
    DisplayTagRow row;
    if (const float* threshold = find_value(display_thresholds, name)) row.threshold = *threshold;
    if (const int32_t* priority = find_value(display_priorities, name)) row.priority = *priority;
    if (const std::string* type = find_value(display_types, name)) row.foreground = *type == "FG";
    if (const std::string* cluster = find_value(display_clusters, name)) row.cluster = *cluster;
    row.first_base = display_base_ids.size();
    if (const std::vector<int32_t>* ids = find_value(display_base_mapping, static_cast<int32_t>(i))) {
      row.has_base_list = true;
      display_base_ids.insert(display_base_ids.end(), ids->begin(), ids->end());
    }
    row.base_count = display_base_ids.size() - row.first_base;
    display_rows.push_back(std::move(row));
  }
  base_suppress_by_id.reserve(base_tags.size());
  for (std::size_t b = 0; b < base_tags.size(); ++b) {
    base_suppress_by_id.push_back(getBaseSuppressThreshold(static_cast<int>(b)));
  }
}

std::string DataHandler::getBaseTag(int id) const { return tag_at(base_tags, id); }

std::string DataHandler::getDisplayTag(int id) const { return tag_at(display_tags, id); }

int DataHandler::getBaseId(std::string name) const {
  if (const int* found = find_value(base_tag_id_mapping, name)) return *found;
  KAV_LOG("QK Debug DH: Key base_tag=%s not found in base_tag_id_mapping", name.c_str());
  return -1;
}

int DataHandler::getDisplayId(std::string name) const {
  if (const int* found = find_value(display_tag_id_mapping, name)) return *found;
  KAV_LOG("QK Debug DH: Key display_tag=%s not found", name.c_str());
  return -1;
}

std::vector<int> DataHandler::getBaseIdsFromDisplay(int id) const {
  if (const std::vector<int>* found = find_value(display_base_mapping, id)) return *found;
  KAV_LOG("QK Debug DH: Key display_id=%d not found", id);
  return {};
}

std::vector<int> DataHandler::getBaseIdsFromDisplay(std::string name) const {
  return getBaseIdsFromDisplay(getDisplayId(std::move(name)));
}

int DataHandler::getDisplayIdFromBase(int id) const {
  if (const int* found = find_value(base_display_mapping, id)) return *found;
  KAV_LOG("QK Debug DH: Key display_id=%d not found in base_display_mapping", id);
  return -1;
}

int DataHandler::getDisplayIdFromBase(std::string name) const {
  return getDisplayIdFromBase(getBaseId(std::move(name)));
}

std::string DataHandler::getDisplayTagFromBase(int id) const { return getDisplayTag(getDisplayIdFromBase(id)); }

std::string DataHandler::getDisplayTagFromBase(std::string name) const {
  return getDisplayTag(getDisplayIdFromBase(std::move(name)));
}

float DataHandler::getDisplayThreshold(std::string name) const {
  if (const float* found = find_value(display_thresholds, name)) return *found;
  KAV_LOG("QK Debug DH: Key display_tag=%s not found in display_thresholds, so threshold set to 1", name.c_str());
  return 1.0f;
}

float DataHandler::getDisplayThreshold(int id) const { return getDisplayThreshold(getDisplayTag(id)); }

int DataHandler::getBaseCount() const { return static_cast<int>(base_tags.size()); }

int DataHandler::getDisplayCount() const { return static_cast<int>(display_tags.size()); }

bool DataHandler::isForegroundCategory(std::string name) const {
  auto it = display_types.find(name);
  return it != display_types.end() && it->second == "FG";
}

void DataHandler::suppressBaseProbs(std::vector<float>& probs) const {
  if (probs.empty()) return;
  float sum = 0.0f;
  for (size_t i = 0; i < probs.size(); ++i) {
    // A vector longer than the baseline list (a hand-made document's ids) reads the table itself.
    const float threshold =
        i < base_suppress_by_id.size() ? base_suppress_by_id[i] : getBaseSuppressThreshold(static_cast<int>(i));
    if (!(probs[i] > threshold)) probs[i] = 0.0f;
    sum += probs[i];
  }
  // With every class suppressed there is nothing to renormalise; dividing by zero would turn the
  // zeros into NaN.
  if (sum == 0.0f) return;
  for (float& p : probs) p = p / sum;
}

float DataHandler::getThresholdScalingFactor() const { return 2.0f; }

float DataHandler::getBaseSuppressThreshold(int id) const {
  const float* found = find_value(base_suppress_thresholds, static_cast<int32_t>(id));
  return found == nullptr ? 0.0f : *found;
}

const DisplayTagRow* DataHandler::findDisplayRow(const std::string& name) const {
  const int32_t* id = find_value(display_tag_id_mapping, name);
  if (id == nullptr || *id < 0 || static_cast<std::size_t>(*id) >= display_rows.size()) return nullptr;
  // Only a store initialized twice could map a name to another name's row; its callers then take
  // the lookups by name.
  if (display_tags[static_cast<std::size_t>(*id)] != name) return nullptr;
  return &display_rows[static_cast<std::size_t>(*id)];
}

std::string DataHandler::getDisplayClusterTag(std::string name) const {
  auto it = display_clusters.find(name);
  return it == display_clusters.end() ? std::string() : it->second;
}

std::string DataHandler::getDisplayClusterTag(int id) const { return getDisplayClusterTag(getDisplayTag(id)); }

int DataHandler::getDisplayTagPriority(std::string name) const {
  auto it = display_priorities.find(name);
  return it == display_priorities.end() ? 0 : it->second;
}

int DataHandler::getDisplayTagPriority(int id) const { return getDisplayTagPriority(getDisplayTag(id)); }
