#pragma once

#include <vector>

#include "tagger/interfaces/IROIFilterer.h"

// As the person-type-constrained filterer, and when no text box qualifies, a confident
// unreadable-text box becomes the region, so the tagger can report the text as invalid.
class PersonTypeConstrainedROIFiltererWithTextInvalid : public IROIFilterer {
 public:
  std::vector<Entity> filter(std::vector<Entity> rois) override;
};
