#pragma once

#include <vector>

#include <opencv2/core.hpp>

#include "image/frame_image.h"

#include "types/Entity.h"
#include "types/Rectangle.h"

// Stateless box operations the ROI filterers chain to cut the detector's boxes down to the few
// regions worth classifying. Lists go in and out by value; element order is part of each result.
class ROIUtils {
 public:
  // Share of box b that lies inside box a (1 when b lies wholly inside a). Not symmetric.
  static float get_overlap_between_boxes(Rectangle a, Rectangle b);

  // True when the box's centre lies in the centred rectangle covering area_ratio of the frame.
  static bool isCentered(Rectangle box, int width, int height, float area_ratio);

  // Keeps boxes whose share of the frame is strictly above the limit; elongated boxes (aspect above
  // 2 or below 0.5) get a lower limit, lower still when the caller keeps several objects (mode != 1).
  static std::vector<Entity> remove_smaller_boxes(std::vector<Entity> rois, int width, int height, float area_ratio,
                                                  int mode);

  // Drops boxes that contain at least half of another remaining box; boxes covering 80 % of the
  // frame or more survive only when nothing else does. Persons are always kept, first.
  static std::vector<Entity> remove_bigger_boxes(std::vector<Entity> rois, int width, int height);

  // Entities by ascending score; empty when the two lists differ in length.
  static std::vector<Entity> sort_entities(std::vector<Entity> entities, std::vector<float> scores);

  // The max_boxes boxes closest to the frame centre, larger boxes first at equal distance.
  static std::vector<Entity> get_top_boxes(std::vector<Entity>& rois, int width, int height, int max_boxes);

  // Ranking used when the frame is at hand: boxes covering the frame centre first, the others judged
  // against a Gaussian whose spread follows the frame's contrast. Always returns at least one box of
  // a non-empty list.
  static std::vector<Entity> get_top_boxes_HQ(std::vector<Entity>& rois, int width, int height, FrameImage image,
                                              int max_boxes);

  // Contrast of the image on a width x height grid: variance of its grey levels about their integer
  // mean. The last two parameters are not used.
  static double getVariance_HQ(FrameImage image, int width, int height, double unused_scale = 0.0, int unused_mode = 0);
};
