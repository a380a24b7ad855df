#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

// In-memory form of one taxonomy document: display tags are identified by their row position,
// baseline tags by their tag_id (equal to their row position in every embedded document).
// Built once, then only read; it holds no lock because the frame thread is its only reader.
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
};
