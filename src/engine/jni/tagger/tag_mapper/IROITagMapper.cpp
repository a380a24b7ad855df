/*
 * Copies the region's box onto each tag, or returns the tags unchanged when no region is set.
 */
#include "tagger/interfaces/IROITagMapper.h"

std::vector<Entity> IROITagMapper::assign_roi(std::vector<Entity> entities) {
  if (!roi_entity) return entities;
  for (Entity& e : entities) e.box = roi_entity->box;
  return entities;
}
