/*
 * Hands the probabilities unaltered to the shared scoring and sorting, so weak classes still
 * count.
 */
#include "tagger/tag_mapper/UnsuppressedMapper.h"

#include <utility>

UnsuppressedMapper::UnsuppressedMapper(std::shared_ptr<DataHandler> data_handler_)
    : ITagMapper(std::move(data_handler_)) {}

std::vector<Entity> UnsuppressedMapper::map(std::vector<float> probs) { return get_sorted_display_entities(probs); }
