#pragma once

#include <string>
#include <vector>

#include "tagger/interfaces/IROIFilterer.h"
#include "types/Entity.h"

// The steps that the ROI filterers chain, each over the filterer's own frame size, frame and
// maximum number of objects.
class ROIFiltererSteps {
 public:
  // Frame area as the filterers measure shares against it.
  static float frame_area(const IROIFilterer& filterer);

  // Drops boxes too small to be worth a classification; elongated boxes get a lower limit.
  static std::vector<Entity> remove_small_boxes(const IROIFilterer& filterer, std::vector<Entity> rois);

  // Ranks the boxes and keeps the best; with the frame at hand its contrast informs the ranking.
  static std::vector<Entity> rank(const IROIFilterer& filterer, std::vector<Entity> rois);

  // Erases the boxes too small or too unsure for their label. Labels in spared are never erased.
  static std::vector<Entity> prune(const IROIFilterer& filterer, std::vector<Entity> rois,
                                   const std::vector<std::string>& spared);

  // Relabels as "object" every person box that holds no head box: a person without a head is
  // more often a false detection than a person.
  static void verify_persons(std::vector<Entity>& persons, const std::vector<Entity>& heads);

  // The single People box that stands for count persons.
  static Entity people_box(int count);

  // Forgets the per-frame inputs.
  static void end_of_filtering(IROIFilterer& filterer);
};
