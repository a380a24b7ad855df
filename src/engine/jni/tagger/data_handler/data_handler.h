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

  std::string getBaseTag(int id);
  std::string getDisplayTag(int id);

  int getBaseId(std::string name);
  int getDisplayId(std::string name);

  std::vector<int> getBaseIdsFromDisplay(int id);
  std::vector<int> getBaseIdsFromDisplay(std::string name);

  int getDisplayIdFromBase(int id);
  int getDisplayIdFromBase(std::string name);

  std::string getDisplayTagFromBase(int id);
  std::string getDisplayTagFromBase(std::string name);

  float getDisplayThreshold(std::string name);
  float getDisplayThreshold(int id);

  int getBaseCount();
  int getDisplayCount();

  bool isForegroundCategory(std::string name);

  // Zeroes every probability at or below its class's suppression threshold and renormalises the
  // survivors so that they sum to 1.
  void suppressBaseProbs(std::vector<float>& probs);

  float getThresholdScalingFactor();

  std::string getDisplayClusterTag(std::string name);
  std::string getDisplayClusterTag(int id);

  int getDisplayTagPriority(std::string name);
  int getDisplayTagPriority(int id);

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
