#pragma once

#include <memory>
#include <utility>
#include <vector>

#include "tagger/interfaces/ITagMapper.h"
#include "types/Entity.h"

// A mapper for one region of interest at a time: the tagger hands over the region just before
// mapping its scores, and the mapper places the mapped tags on the region's box.
//
// assign_roi belongs to the mapping operations, whose bodies live with the mappers.
class IROITagMapper : public ITagMapper {
 public:
  explicit IROITagMapper(std::shared_ptr<DataHandler> data_handler_) : ITagMapper(std::move(data_handler_)) {}

  void set_roi_entity(std::shared_ptr<Entity> roi_entity_) { roi_entity = std::move(roi_entity_); }
  std::vector<Entity> assign_roi(std::vector<Entity> entities);

  std::shared_ptr<Entity> roi_entity;

 protected:
  ~IROITagMapper() = default;
};
