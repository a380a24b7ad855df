#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "taxonomy/display_tag_row.h"

// In-memory form of one taxonomy document: display tags are identified by their row position,
// baseline tags by their tag_id (equal to their row position in every embedded document).
// Built once, then only read; it holds no lock because the frame thread is its only reader.
//
// Besides the tables by name, initialize gathers per display id and per baseline id what a frame
// asks about every tag (DisplayTagRow, the flat baseline lists, the suppression thresholds), so
// that the mappers and filterers of the tagger owning the store read them by position. Each entry
// is the answer of the lookup by name or id it stands for, misses included.
class DataHandler {
 public:
  explicit DataHandler(const nlohmann::json& document);

  // Fills every table from the document. A missing row member or a member of the wrong JSON type
  // raises the JSON library's type error, which leaves this function.
  void initialize(const nlohmann::json& document);

  std::string getBaseTag(int id) const;
  std::string getDisplayTag(int id) const;

  int getBaseId(std::string name) const;
  int getDisplayId(std::string name) const;

  std::vector<int> getBaseIdsFromDisplay(int id) const;
  std::vector<int> getBaseIdsFromDisplay(std::string name) const;

  int getDisplayIdFromBase(int id) const;
  int getDisplayIdFromBase(std::string name) const;

  std::string getDisplayTagFromBase(int id) const;
  std::string getDisplayTagFromBase(std::string name) const;

  float getDisplayThreshold(std::string name) const;
  float getDisplayThreshold(int id) const;

  int getBaseCount() const;
  int getDisplayCount() const;

  bool isForegroundCategory(std::string name) const;

  // Zeroes every probability at or below its class's suppression threshold and renormalises the
  // survivors so that they sum to 1.
  void suppressBaseProbs(std::vector<float>& probs) const;

  float getThresholdScalingFactor() const;

  // The suppression threshold of a baseline id: 0 for an id without one.
  float getBaseSuppressThreshold(int id) const;

  // Entry i answers for the name of display row i (rows sharing a name answer alike, as the lookups
  // by that name do).
  const std::vector<DisplayTagRow>& getDisplayRows() const { return display_rows; }
  // The lists of getBaseIdsFromDisplay(i) one after the other; a row's span gives its own.
  const std::vector<int32_t>& getDisplayBaseIds() const { return display_base_ids; }
  // The row that the lookups by this display name answer from, or null for a name the document
  // lacks (without a log line; the lookup that a caller falls back to logs its own).
  const DisplayTagRow* findDisplayRow(const std::string& name) const;

  std::string getDisplayClusterTag(std::string name) const;
  std::string getDisplayClusterTag(int id) const;

  int getDisplayTagPriority(std::string name) const;
  int getDisplayTagPriority(int id) const;

 private:
  std::vector<std::string> base_tags;
  std::vector<std::string> display_tags;
  std::map<std::string, int32_t> base_tag_id_mapping;
  std::map<std::string, int32_t> display_tag_id_mapping;
  std::map<std::string, std::string> display_types;
  std::map<std::string, std::string> display_clusters;
  std::map<std::string, int32_t> display_priorities;
  std::map<int32_t, int32_t> base_display_mapping;
  std::map<int32_t, std::vector<int32_t>> display_base_mapping;
  std::map<std::string, float> display_thresholds;
  std::map<int32_t, float> base_suppress_thresholds;

  // Gathered from the tables above at the end of initialize.
  std::vector<DisplayTagRow> display_rows;
  std::vector<int32_t> display_base_ids;
  std::vector<float> base_suppress_by_id;  // for the ids 0 .. getBaseCount() - 1

  void gather_rows();
};
