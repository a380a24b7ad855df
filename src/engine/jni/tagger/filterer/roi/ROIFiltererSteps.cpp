/*
 * Provides the building blocks that ROI filterers chain to turn raw detections into a few regions.
 * The steps read frame size, image and object limit from the filterer passed in, so these must be
 * set before the first step and reset after the last.
 */
#include "tagger/filterer/roi/ROIFiltererSteps.h"

#include <algorithm>
#include <utility>

#include "tagger/utils/ROIUtils.h"

namespace {

constexpr double kHeadInPersonOverlap = 0.8;
constexpr float kPeopleScorePerPerson = 0.1f;

}  // namespace

float ROIFiltererSteps::frame_area(const IROIFilterer& filterer) {
  return static_cast<float>(filterer.width * filterer.height);
}

std::vector<Entity> ROIFiltererSteps::remove_small_boxes(const IROIFilterer& filterer, std::vector<Entity> rois) {
  // A filterer that reports a single object asks for twice the area ratio of one that reports
  // several.
  const float area_ratio = filterer.max_objects == 1 ? 0.1f : 0.05f;
  return ROIUtils::remove_smaller_boxes(std::move(rois), filterer.width, filterer.height, area_ratio,
                                        filterer.max_objects);
}

std::vector<Entity> ROIFiltererSteps::rank(const IROIFilterer& filterer, std::vector<Entity> rois) {
  // The HQ ranking needs the frame's pixels, so without an image the ranking gets only the size.
  if (filterer.image.empty()) {
    return ROIUtils::get_top_boxes(rois, filterer.width, filterer.height, filterer.max_objects);
  }
  return ROIUtils::get_top_boxes_HQ(rois, filterer.width, filterer.height, filterer.image, filterer.max_objects);
}

std::vector<Entity> ROIFiltererSteps::prune(const IROIFilterer& filterer, std::vector<Entity> rois,
                                            const std::vector<std::string>& spared) {
  const float area = frame_area(filterer);
  std::vector<Entity> kept;
  kept.reserve(rois.size());
  for (Entity& e : rois) {
    if (std::find(spared.begin(), spared.end(), e.object_label) == spared.end()) {
      // Persons may be smaller than other objects but must be surer.
      const bool person = e.object_label == "person";
      const float min_share = person ? 0.1f : 0.15f;
      const float min_score = person ? 0.52f : 0.01f;
      // Both limits are inclusive. In a 640x480 frame (307200) a box of area 36000 has a share of
      // about 0.117: a person scoring 0.6 stays, while another unspared label falls below 0.15 and
      // goes.
      if (e.box.Area() / area < min_share || e.object_score < min_score) continue;
    }
    kept.push_back(std::move(e));
  }
  return kept;
}

void ROIFiltererSteps::verify_persons(std::vector<Entity>& persons, const std::vector<Entity>& heads) {
  for (Entity& p : persons) {
    const bool has_head = std::any_of(heads.begin(), heads.end(), [&p](const Entity& h) {
      // The float overlap is compared as a double, so the float nearest to 0.8 (about 0.800000012)
      // already counts as above the limit.
      return static_cast<double>(ROIUtils::get_overlap_between_boxes(p.box, h.box)) > kHeadInPersonOverlap;
    });
    // With no heads at all, every person is relabelled. The box stays in the list, and prune then
    // applies the object limits to it.
    if (!has_head) p.object_label = "object";
  }
}

Entity ROIFiltererSteps::people_box(int count) {
  // The score stands for the number of persons, not for a detector's confidence: 4 persons give
  // 0.4.
  const float score = kPeopleScorePerPerson * static_cast<float>(count);
  Entity people(iudl::SCENE_PEOPLE, "People", score, Rectangle(0, 0, 0, 0));
  people.object_label = "people";
  people.object_score = score;
  return people;
}

void ROIFiltererSteps::end_of_filtering(IROIFilterer& filterer) {
  // Assigning an empty image lets go of this filterer's hold on the frame. The sizes of -1
  // multiply to an area of 1, so no share may be measured until the next frame's size is set.
  filterer.image = FrameImage();
  filterer.width = -1;
  filterer.height = -1;
}
