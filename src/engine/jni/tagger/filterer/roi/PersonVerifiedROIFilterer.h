#pragma once

#include <vector>

#include "tagger/interfaces/IROIFilterer.h"

// Picks the region of interest by geometry alone: drops small boxes and boxes that merely frame
// others, keeps the most central large box, and prunes it by its label's size and score limits.
class PersonVerifiedROIFilterer : public IROIFilterer {
 public:
  std::vector<Entity> filter(std::vector<Entity> rois) override;
};
