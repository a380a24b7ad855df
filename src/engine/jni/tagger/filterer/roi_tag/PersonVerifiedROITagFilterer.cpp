/*
 * Decides whether a region is reported as a person on the detector's word or by the classifier's
 * tags. The first ROI and the strongest baseline tag settle the choice, the shared steps build the
 * candidate list, and finish thresholds it and clears the per-frame state.
 */
#include "tagger/filterer/roi_tag/PersonVerifiedROITagFilterer.h"

#include <utility>

#include "tagger/filterer/roi_tag/VerifiedROITagFiltererSteps.h"
#include "taxonomy/data_handler.h"

PersonVerifiedROITagFilterer::PersonVerifiedROITagFilterer(std::shared_ptr<DataHandler> data_handler_)
    : IROITagFilterer(std::move(data_handler_)) {}

std::string PersonVerifiedROITagFilterer::get_top_baseline_tag(std::vector<Entity> entities) {
  if (entities.empty()) return "none";
  std::size_t best = 0;
  for (std::size_t i = 1; i < entities.size(); ++i) {
    if (entities[i].top_baseline_score > entities[best].top_baseline_score) best = i;
  }
  return entities[best].top_baseline_tag;
}

std::vector<Entity> PersonVerifiedROITagFilterer::filter(std::vector<Entity> tags) {
  if (roi_entities.empty() || tags.empty()) return {};

  const Entity& roi = roi_entities.front();
  const float person_threshold = data_handler->getDisplayThreshold("Person");
  // The helper works on its own copy, so tags is still whole when the foreground pass takes it
  // over.
  const std::string top_baseline = get_top_baseline_tag(tags);
  const bool looks_like_person = top_baseline != "human_statue" && top_baseline != "sculpture_b";

  std::vector<Entity> result;
  // The score must lie strictly above the threshold; a person exactly at it is left to the
  // classifier's tags.
  if (roi.object_label == "person" && roi.object_score > person_threshold && looks_like_person) {
    result.push_back(VerifiedROITagFiltererSteps::person_tag(*this));
  } else {
    result = VerifiedROITagFiltererSteps::foreground_pass(*this, std::move(tags));
  }
  // This must come last, because finish clears roi_entities and leaves roi dangling.
  return VerifiedROITagFiltererSteps::finish(*this, std::move(result));
}
