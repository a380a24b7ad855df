#pragma once

#include <vector>

#include "tagger/interfaces/IROIFilterer.h"
#include "types/Entity.h"

// The selection shared by the two person-type-constrained ROI filterers; with_text_invalid adds
// the unreadable-text boxes as a fallback region.
class PersonTypeConstrainedSelection {
 public:
  static std::vector<Entity> select(IROIFilterer& filterer, std::vector<Entity> rois, bool with_text_invalid);
};
