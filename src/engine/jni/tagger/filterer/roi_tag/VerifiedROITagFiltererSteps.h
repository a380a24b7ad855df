#pragma once

#include <vector>

#include "tagger/interfaces/IROITagFilterer.h"
#include "types/Entity.h"

// The steps that the verified ROI tag filterers have in common. Each works on the filterer's own
// inputs (its ROI list, frame size and store); the ROI is the first entity of the list.
class VerifiedROITagFiltererSteps {
 public:
  // Keeps the foreground tags, placed on the ROI with its label. Animals and birds off the frame's
  // centre are easily mistaken, so their threshold is raised.
  static std::vector<Entity> foreground_pass(IROITagFilterer& filterer, std::vector<Entity> tags);

  // A single Person tag carrying the detector's own confidence for the ROI.
  static Entity person_tag(IROITagFilterer& filterer);

  // The people and person rules shared by the people-aware filterers: a "people" ROI passes as it
  // came from the ROI filterer; a confident "person" ROI becomes Person unless the first tag says
  // the region is only part of a person or a baby. Empty when neither rule applies.
  static std::vector<Entity> people_person_rules(IROITagFilterer& filterer, const std::vector<Entity>& tags);

  // Final thresholding and cluster folding, then forgets the per-call inputs.
  static std::vector<Entity> finish(IROITagFilterer& filterer, std::vector<Entity> result);
};
