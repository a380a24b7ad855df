/*
 * Tries the people and person rules first and runs the foreground pass only when they yield
 * nothing. The rules read the tags by reference, so the list is still whole when the fallback
 * moves it. Either result goes through finish, which clears the ROI list and frame size, so both
 * must be set again before the next call.
 */
#include "tagger/filterer/roi_tag/PeoplePersonVerifiedROITagFilterer.h"

#include <utility>

#include "tagger/filterer/roi_tag/VerifiedROITagFiltererSteps.h"

PeoplePersonVerifiedROITagFilterer::PeoplePersonVerifiedROITagFilterer(std::shared_ptr<DataHandler> data_handler_)
    : IROITagFilterer(std::move(data_handler_)) {}

std::vector<Entity> PeoplePersonVerifiedROITagFilterer::filter(std::vector<Entity> tags) {
  if (roi_entities.empty() || tags.empty()) return {};

  std::vector<Entity> result = VerifiedROITagFiltererSteps::people_person_rules(*this, tags);
  if (result.empty()) result = VerifiedROITagFiltererSteps::foreground_pass(*this, std::move(tags));
  return VerifiedROITagFiltererSteps::finish(*this, std::move(result));
}
