/*
 * Chooses between text, people or person, and the classifier's foreground tags for one region.
 * Confident text on top skips the people and person rules; an empty result, for whichever reason,
 * falls through to the foreground pass, and finish closes both routes.
 */
#include "tagger/filterer/roi_tag/TextPeoplePersonVerifiedROITagFilterer.h"

#include <string>
#include <utility>

#include "tagger/filterer/roi_tag/VerifiedROITagFiltererSteps.h"
#include "taxonomy/data_handler.h"
#include "utils/kav_log.h"

TextPeoplePersonVerifiedROITagFilterer::TextPeoplePersonVerifiedROITagFilterer(
    std::shared_ptr<DataHandler> data_handler_)
    : IROITagFilterer(std::move(data_handler_)) {}

std::vector<Entity> TextPeoplePersonVerifiedROITagFilterer::filter(std::vector<Entity> tags) {
  if (roi_entities.empty() || tags.empty()) return {};

  const Entity& first = tags.front();
  KAV_LOG("TQ Debug : found %s", first.display_string.c_str());

  std::vector<Entity> result;
  const bool text_on_top = first.display_string == "Text" || first.display_string == "text";
  // Either spelling is measured against the threshold stored under "Text".
  if (text_on_top && first.score > data_handler->getDisplayThreshold("Text")) {
    // Text is a foreground tag, so the foreground pass below keeps it.
    KAV_LOG("TQ Debug : found text tag");
  } else {
    result = VerifiedROITagFiltererSteps::people_person_rules(*this, tags);
  }
  // The tags are moved only here, after the last use of first, which refers into that list.
  if (result.empty()) result = VerifiedROITagFiltererSteps::foreground_pass(*this, std::move(tags));
  return VerifiedROITagFiltererSteps::finish(*this, std::move(result));
}
