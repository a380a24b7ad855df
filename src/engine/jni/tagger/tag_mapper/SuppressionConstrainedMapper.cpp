/*
 * Maps one region's probabilities to sorted tags, with the region's label deciding whether
 * suppression runs first.
 */
#include "tagger/tag_mapper/SuppressionConstrainedMapper.h"

#include <utility>

SuppressionConstrainedMapper::SuppressionConstrainedMapper(std::shared_ptr<DataHandler> data_handler_)
    : IROITagMapper(std::move(data_handler_)) {}

std::vector<Entity> SuppressionConstrainedMapper::map(std::vector<float> probs) {
  // The label is read next, so a missing region must return here.
  if (!roi_entity) return {};
  if (roi_entity->object_label != "person") probs = suppress_baselines(std::move(probs));
  std::vector<Entity> entities = assign_roi(get_sorted_display_entities(probs));
  roi_entity.reset();
  return entities;
}
