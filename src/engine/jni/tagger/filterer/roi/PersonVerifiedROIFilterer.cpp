#include "tagger/filterer/roi/PersonVerifiedROIFilterer.h"

#include <utility>

#include "tagger/filterer/roi/ROIFiltererSteps.h"
#include "tagger/utils/ROIUtils.h"

std::vector<Entity> PersonVerifiedROIFilterer::filter(std::vector<Entity> rois) {
  rois = ROIFiltererSteps::remove_small_boxes(*this, std::move(rois));
  rois = ROIUtils::remove_bigger_boxes(std::move(rois), width, height);
  std::vector<Entity> result = ROIUtils::get_top_boxes(rois, width, height, max_objects);
  result = ROIFiltererSteps::prune(*this, std::move(result), {"people"});
  // The frame is not held past the call: only the size is reset here.
  width = -1;
  height = -1;
  return result;
}
