#pragma once

#include <vector>

#include "tagger/interfaces/IROIFilterer.h"

// Picks the region of interest among confident objects and persons (persons without a head
// inside count as objects), or a single People box when several persons fill the frame.
class TypeConstrainedROIFilterer : public IROIFilterer {
 public:
  std::vector<Entity> filter(std::vector<Entity> rois) override;
};
