#pragma once

#include <utility>
#include <vector>

#include "tagger/interfaces/ITaxonomyFilterer.h"
#include "types/Entity.h"

// Decides which of the tags mapped for a region of interest the region yields. The tagger hands
// over the frame's regions and size just before each filter call.
class IROITagFilterer : public ITaxonomyFilterer {
 public:
  using ITaxonomyFilterer::ITaxonomyFilterer;

  void set_roi_entities(std::vector<Entity> roi_entities_) { roi_entities = std::move(roi_entities_); }
  void set_image_dimensions(int width_, int height_) {
    width = width_;
    height = height_;
  }

  std::vector<Entity> roi_entities;
  int width = -1;
  int height = -1;
};
