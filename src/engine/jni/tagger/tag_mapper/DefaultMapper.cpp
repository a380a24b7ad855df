/*
 * Runs the probabilities through suppression, then has the shared mapper code score and sort the
 * display tags.
 */
#include "tagger/tag_mapper/DefaultMapper.h"

#include <utility>

DefaultMapper::DefaultMapper(std::shared_ptr<DataHandler> data_handler_) : ITagMapper(std::move(data_handler_)) {}

std::vector<Entity> DefaultMapper::map(std::vector<float> probs) {
  return get_sorted_display_entities(suppress_baselines(std::move(probs)));
}
