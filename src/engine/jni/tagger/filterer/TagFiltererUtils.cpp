/*
 * Thins out lists of tagged entities by score and by cluster. Each function takes its list by
 * value, moves the survivors into a new list in their old order and returns that. Tag data comes
 * from the store's row for the display name, with the store's by-name lookups as the fallback.
 */
#include "tagger/filterer/TagFiltererUtils.h"

#include <set>
#include <string>
#include <utility>

std::vector<Entity> TagFiltererUtils::apply_thresholding(std::vector<Entity> entities,
                                                         std::shared_ptr<DataHandler> data_handler) {
  std::vector<Entity> kept;
  kept.reserve(entities.size());
  for (Entity& e : entities) {
    // A name the store lacks takes the lookup, which logs the miss.
    const DisplayTagRow* row = data_handler->findDisplayRow(e.display_string);
    const float threshold = row != nullptr ? row->threshold : data_handler->getDisplayThreshold(e.display_string);
    // A score equal to the threshold is kept.
    if (e.score >= threshold) kept.push_back(std::move(e));
  }
  return kept;
}

std::vector<Entity> TagFiltererUtils::apply_thresholding_from_entity(std::vector<Entity> entities) {
  std::vector<Entity> kept;
  kept.reserve(entities.size());
  for (Entity& e : entities) {
    // The threshold field must have been filled beforehand, as foreground_pass and person_tag do
    // for the ROI tags.
    if (e.score >= e.threshold) kept.push_back(std::move(e));
  }
  return kept;
}

std::vector<Entity> TagFiltererUtils::assign_cluster_tags(std::vector<Entity> entities,
                                                          std::shared_ptr<DataHandler> data_handler) {
  // The list arrives best first, so the first member of a cluster is the one to report.
  std::set<std::string> seen;
  std::vector<Entity> kept;
  kept.reserve(entities.size());
  for (Entity& e : entities) {
    const DisplayTagRow* row = data_handler->findDisplayRow(e.display_string);
    // The rename comes before the insert, so duplicates are judged by cluster and not by display
    // tag. If two tags with scores 0.7 and 0.6 share a cluster, the first stays with its 0.7 and
    // the second is dropped.
    e.display_string = row != nullptr ? row->cluster : data_handler->getDisplayClusterTag(e.display_string);
    if (seen.insert(e.display_string).second) kept.push_back(std::move(e));
  }
  return kept;
}
