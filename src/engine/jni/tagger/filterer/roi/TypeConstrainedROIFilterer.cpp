/*
 * Splits the boxes into heads, objects and persons, dropping other labels as well as objects and
 * persons scoring 0.3 or less. Persons without a head continue as objects, and the merged
 * candidates are reduced, ranked and pruned. A large enough group of persons overrides that
 * ranking with a single People box.
 */
#include "tagger/filterer/roi/TypeConstrainedROIFilterer.h"

#include <utility>

#include "tagger/filterer/roi/ROIFiltererSteps.h"

namespace {

constexpr float kMinScore = 0.3f;
constexpr float kPeopleShare = 0.1f;

}  // namespace

std::vector<Entity> TypeConstrainedROIFilterer::filter(std::vector<Entity> rois) {
  std::vector<Entity> heads;
  std::vector<Entity> objects;
  std::vector<Entity> persons;
  for (Entity& r : rois) {
    if (r.object_label == "head") {
      heads.push_back(std::move(r));
    } else if (r.object_label == "object" && r.object_score > kMinScore) {
      objects.push_back(std::move(r));
    } else if (r.object_label == "person" && r.object_score > kMinScore) {
      persons.push_back(std::move(r));
    }
  }

  // Every confident person counts towards People here, verified or not.
  float person_area = 0.0f;
  for (const Entity& p : persons) person_area += p.box.Area();
  // Taken before the persons are moved into the candidates. Two persons covering 0.06 of the frame
  // each total 0.12, above 0.1, so people is 2; at 0.04 each it is 0.
  const int people =
      person_area / ROIFiltererSteps::frame_area(*this) > kPeopleShare ? static_cast<int>(persons.size()) : 0;

  ROIFiltererSteps::verify_persons(persons, heads);

  std::vector<Entity> candidates = std::move(objects);
  for (Entity& p : persons) candidates.push_back(std::move(p));

  candidates = ROIFiltererSteps::remove_small_boxes(*this, std::move(candidates));
  candidates = ROIFiltererSteps::rank(*this, std::move(candidates));
  // This replaces whatever the ranking returned, even an empty list, and the spared label carries
  // the box through prune.
  if (people >= 2) candidates = {ROIFiltererSteps::people_box(people)};

  std::vector<Entity> result = ROIFiltererSteps::prune(*this, std::move(candidates), {"people"});
  ROIFiltererSteps::end_of_filtering(*this);
  return result;
}
