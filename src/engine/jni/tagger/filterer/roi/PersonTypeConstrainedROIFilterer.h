#pragma once

#include <vector>

#include "tagger/interfaces/IROIFilterer.h"

// As the type-constrained filterer, with size floors per kind, People only from head-verified
// persons filling enough of the frame, and a large text box winning outright as Text.
class PersonTypeConstrainedROIFilterer : public IROIFilterer {
 public:
  std::vector<Entity> filter(std::vector<Entity> rois) override;
};
