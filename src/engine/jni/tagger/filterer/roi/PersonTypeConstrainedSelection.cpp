/*
 * Sorts the detector's boxes by label, applying score and size floors, then checks persons against
 * heads and ranks the candidates. The outcome is decided in a fixed order: a top-ranked text box
 * returns at once, two or more counted persons replace the candidates with a People box, and
 * otherwise the ranked boxes are pruned. Both exits clear the filterer's frame and size, so these
 * must be set again before the next call.
 */
#include "tagger/filterer/roi/PersonTypeConstrainedSelection.h"

#include <string>
#include <utility>

#include "tagger/filterer/roi/ROIFiltererSteps.h"
#include "utils/debug_stdout.h"

namespace {

constexpr float kMinScore = 0.3f;
constexpr float kMinInvalidTextScore = 0.5f;
constexpr float kMinObjectShare = 0.03f;
constexpr float kMinPersonShare = 0.04f;
constexpr float kMinTextShare = 0.5f;
constexpr float kMinInvalidTextShare = 0.07f;
constexpr float kPeopleShare = 0.22f;

}  // namespace

std::vector<Entity> PersonTypeConstrainedSelection::select(IROIFilterer& filterer, std::vector<Entity> rois,
                                                           bool with_text_invalid) {
  const float area = ROIFiltererSteps::frame_area(filterer);
  std::vector<Entity> heads;
  std::vector<Entity> objects;
  std::vector<Entity> persons;
  std::vector<Entity> texts;
  std::vector<Entity> invalid_texts;
  for (Entity& r : rois) {
    const float box_area = r.box.Area();
    // Heads are taken at any score and size because they serve only as evidence for persons. Text
    // boxes skip the score test too, but must cover more than half the frame.
    if (r.object_label == "head") {
      heads.push_back(std::move(r));
    } else if (r.object_label == "object" && r.object_score > kMinScore && box_area > kMinObjectShare * area) {
      objects.push_back(std::move(r));
    } else if (r.object_label == "person" && r.object_score > kMinScore && box_area > kMinPersonShare * area) {
      persons.push_back(std::move(r));
    } else if (r.object_label == "text" && box_area > kMinTextShare * area) {
      if (with_text_invalid) kav_debug::write_stdout("\n\ntext box found");
      texts.push_back(std::move(r));
    } else if (with_text_invalid && r.object_label == "text_invalid" && r.object_score > kMinInvalidTextScore &&
               box_area > kMinInvalidTextShare * area) {
      invalid_texts.push_back(std::move(r));
    }
  }

  // Only persons with a head inside count towards People, and only when they fill the frame.
  ROIFiltererSteps::verify_persons(persons, heads);
  int people = 0;
  float people_area = 0.0f;
  for (const Entity& p : persons) {
    if (p.object_label == "person") {
      ++people;
      people_area += p.box.Area();
    }
  }
  // Two verified persons covering 0.12 and 0.08 of the frame total 0.20, below 0.22, so the count
  // falls to 0; at 0.15 and 0.08 they total 0.23 and count as 2.
  if (people_area / area < kPeopleShare) people = 0;

  const bool invalid_text_fallback = with_text_invalid && !invalid_texts.empty() && texts.empty();
  std::vector<Entity> candidates;
  // The fallback displaces objects and persons alike and skips the small-box step, but a count of
  // two or more persons still replaces it further down.
  if (invalid_text_fallback) {
    candidates = std::move(invalid_texts);
  } else {
    candidates = std::move(objects);
    for (Entity& p : persons) candidates.push_back(std::move(p));
    for (Entity& t : texts) candidates.push_back(std::move(t));
    candidates = ROIFiltererSteps::remove_small_boxes(filterer, std::move(candidates));
  }
  candidates = ROIFiltererSteps::rank(filterer, std::move(candidates));

  if (!candidates.empty() && candidates.front().object_label == "text") {
    // A page-sized text box is the answer on its own: no People box, no pruning.
    const Entity& text_box = candidates.front();
    Entity text(iudl::SCENE_TEXT, "Text", text_box.object_score, text_box.box);
    text.object_label = "Text";
    text.object_score = text_box.object_score;
    ROIFiltererSteps::end_of_filtering(filterer);
    return {text};
  }

  if (people >= 2) candidates = {ROIFiltererSteps::people_box(people)};

  // The People box has zero area and an unreadable-text box may cover as little as just over 0.07
  // of the frame, so the 0.15 size floor in prune would erase them.
  std::vector<std::string> spared{"people"};
  if (with_text_invalid) spared.push_back("text_invalid");
  std::vector<Entity> result = ROIFiltererSteps::prune(filterer, std::move(candidates), spared);
  ROIFiltererSteps::end_of_filtering(filterer);
  if (with_text_invalid && !result.empty()) {
    kav_debug::write_stdout("\n\ntop box " + result.front().object_label + "\n\n");
  }
  return result;
}
