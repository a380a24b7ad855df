/*
 * Holds the shared rules that turn a region's classifier tags into its reported tags.
 * foreground_pass and people_person_rules offer two sources of candidates, both of which attach a
 * threshold to each entity without testing the tag's score against it. finish then applies those
 * thresholds, merges clusters and resets the filterer. The callers must make sure that the
 * filterer holds at least one ROI, since the steps read the front one.
 */
#include "tagger/filterer/roi_tag/VerifiedROITagFiltererSteps.h"

#include <algorithm>
#include <string>
#include <utility>

#include "tagger/filterer/TagFiltererUtils.h"
#include "tagger/utils/ROIUtils.h"
#include "taxonomy/data_handler.h"

namespace {

constexpr float kCentreMargin = 0.3f;
constexpr float kOffCentreFloor = 0.8f;

// Display tags whose presence on top means the person box shows a part of a person (or a baby),
// which the plain Person tag would hide.
const char* const kPersonVetoDisplayTags[] = {"Baby", "Clothing", "Shoe_disp", "Shoe_on"};

bool vetoes_person(const std::string& display) {
  return std::find(std::begin(kPersonVetoDisplayTags), std::end(kPersonVetoDisplayTags), display) !=
         std::end(kPersonVetoDisplayTags);
}

}  // namespace

std::vector<Entity> VerifiedROITagFiltererSteps::foreground_pass(IROITagFilterer& filterer, std::vector<Entity> tags) {
  DataHandler& store = *filterer.data_handler;
  const Entity& roi = filterer.roi_entities.front();
  std::vector<Entity> result;
  result.reserve(tags.size());
  for (Entity& tag : tags) {
    // One row answers all three questions; a name the store lacks takes the lookups, which log the
    // miss of its threshold.
    const DisplayTagRow* row = store.findDisplayRow(tag.display_string);
    const std::string cluster = row != nullptr ? row->cluster : store.getDisplayClusterTag(tag.display_string);
    float threshold = row != nullptr ? row->threshold : store.getDisplayThreshold(tag.display_string);
    if ((cluster == "Animal" || cluster == "Bird") &&
        !ROIUtils::isCentered(roi.box, filterer.width, filterer.height, kCentreMargin)) {
      // Raises the bar for animals and birds away from the centre, but by no more than the scaling
      // factor allows. With a factor of 1.5, a threshold of 0.5 becomes min(0.8, 0.75) = 0.75, 0.6
      // becomes min(0.8, 0.9) = 0.8, and 0.9 stays at 0.9.
      threshold = std::min(std::max(threshold, kOffCentreFloor), threshold * store.getThresholdScalingFactor());
    }
    const bool foreground = row != nullptr ? row->foreground : store.isForegroundCategory(tag.display_string);
    if (foreground) {
      // The tag takes over the region's box and label, and carries its possibly raised threshold
      // along for finish to test.
      tag.box = roi.box;
      tag.object_label = roi.object_label;
      tag.threshold = threshold;
      result.push_back(std::move(tag));
    }
  }
  return result;
}

Entity VerifiedROITagFiltererSteps::person_tag(IROITagFilterer& filterer) {
  const Entity& roi = filterer.roi_entities.front();
  Entity person("Person");
  // The detector's score replaces the classifier's, so finish weighs the detection itself against
  // the Person threshold.
  person.score = roi.object_score;
  person.threshold = filterer.data_handler->getDisplayThreshold("Person");
  person.box = roi.box;
  person.object_label = roi.object_label;
  return person;
}

std::vector<Entity> VerifiedROITagFiltererSteps::people_person_rules(IROITagFilterer& filterer,
                                                                     const std::vector<Entity>& tags) {
  Entity& roi = filterer.roi_entities.front();
  if (roi.object_label == "people") {
    // The threshold is written into the stored ROI, and a copy of that ROI becomes the tag with
    // its own score.
    roi.threshold = filterer.data_handler->getDisplayThreshold("People");
    return {roi};
  }
  if (roi.object_label == "person" && roi.object_score > filterer.data_handler->getDisplayThreshold("Person") &&
      !vetoes_person(tags.front().display_string)) {
    return {person_tag(filterer)};
  }
  // An empty list means that neither rule applied, which tells the caller to use another source.
  return {};
}

std::vector<Entity> VerifiedROITagFiltererSteps::finish(IROITagFilterer& filterer, std::vector<Entity> result) {
  // Thresholding must precede clustering. Take two tags of one cluster, the first scoring 0.4
  // against 0.5 and the second 0.35 against 0.3: this order reports the second, while the reverse
  // would keep the first for the cluster and then drop it.
  result = TagFiltererUtils::apply_thresholding_from_entity(std::move(result));
  result = TagFiltererUtils::assign_cluster_tags(std::move(result), filterer.data_handler);
  filterer.roi_entities.clear();
  filterer.width = -1;
  filterer.height = -1;
  return result;
}
