/*
 * Suppresses, scores and sorts one region's tags before placing them on it.
 */
#include "tagger/tag_mapper/DefaultROITagMapper.h"

#include <utility>

DefaultROITagMapper::DefaultROITagMapper(std::shared_ptr<DataHandler> data_handler_)
    : IROITagMapper(std::move(data_handler_)) {}

std::vector<Entity> DefaultROITagMapper::map(std::vector<float> probs) {
  std::vector<Entity> entities = assign_roi(get_sorted_display_entities(suppress_baselines(std::move(probs))));
  // Released only after assign_roi, so each region serves a single call.
  roi_entity.reset();
  return entities;
}
