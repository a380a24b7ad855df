#include "tagger/versions/ovx_tagger_v7.h"

#include "tagger/classifier/base_classifier_with_textinvalid.h"
#include "tagger/classifier/decorator/classifier_with_flip_with_textinvalid.h"
#include "tagger/classifier/decorator/classifier_with_verified_top_crop_with_textinvalid.h"
#include "tagger/filterer/roi/PersonTypeConstrainedROIFiltererWithTextInvalid.h"
#include "tagger/filterer/roi_tag/TextPeoplePersonVerifiedROITagFilterer.h"
#include "tagger/versions/frame_area.h"
#include "tagger/versions/pipeline_wiring.h"
#include "tagger/versions/verified_top_crop_classes.h"
#include "taxonomy/data_handler.h"
#include "utils/debug_stdout.h"
#include "utils/kav_log.h"

namespace {

// Sets only the label and the score; the box and the other fields keep Entity's defaults.
Entity text_invalid_entity() {
  Entity e;
  e.display_string = "TextInvalid";
  e.score = 1.0f;
  return e;
}

// These first tags survive even a confident flag. The scene_text steps in get_tags leave them
// alone too, as those ask for Others or an empty list.
bool exempt_from_text_invalid(const Entity& e) { return e.display_string == "Others_CH" || e.display_string == "Food"; }

// The text-invalid decision for one branch's flags and first tag.
bool text_invalid_fires(const TextInvalidTags& r, const Entity& first, bool need_scene_text, bool scene_text) {
  // Invalid text that was merely seen needs a first tag scoring below 0.4, and in the region
  // branch scene_text as well. Seen with a score of 0.35 but without scene_text, it fires for the
  // scene and not for the regions.
  const bool weak =
      r.text_invalid_seen == 1 && static_cast<double>(first.score) < 0.4 && (!need_scene_text || scene_text);
  return (r.text_invalid_confident == 1 || weak) && !exempt_from_text_invalid(first);
}

}  // namespace

OvxTaggerV7::OvxTaggerV7(std::shared_ptr<Classifier> classifier, std::shared_ptr<ObjectDetector> detector,
                         std::shared_ptr<DataHandler> store)
    : OvxTaggerV7(std::move(classifier), std::move(detector), std::move(store), "ovx_tagger_v7") {}

OvxTaggerV7::OvxTaggerV7(std::shared_ptr<Classifier> classifier, std::shared_ptr<ObjectDetector> detector,
                         std::shared_ptr<DataHandler> store, const char* log_file_)
    : log_file(log_file_) {
  wire_roi_branch(*this, detector, std::make_shared<PersonTypeConstrainedROIFiltererWithTextInvalid>(),
                  std::make_shared<BaseClassifier_with_textinvalid>(classifier), store);
  set_roi_tag_filterer(std::make_shared<TextPeoplePersonVerifiedROITagFilterer>(store));
  std::vector<int> verified = verified_top_crop_classes(*store);
  // The flip decorator wraps the top crop one, so whatever it passes on goes through the crop
  // check too.
  BaseTagger_with_textinvalid::set_image_classifier(std::make_shared<ClassifierWithFlip_with_textinvalid>(
      std::make_shared<ClassifierWithVerifiedTopCrop_with_textinvalid>(
          std::make_shared<BaseClassifier_with_textinvalid>(classifier), verified)));
  wire_scene_tail(*this, store);
  taxonomy = store;
}

HeadOrPersonInText OvxTaggerV7::head_or_person_in_text(std::vector<Entity> rois, FrameImage image) {
  return find_head_or_person_in_text(rois, image);
}

bool OvxTaggerV7::check_frame_level_tag(std::vector<Entity> tags, FrameImage image) {
  if (tags.empty()) return false;
  const Entity& t = tags.front();
  const std::string& d = t.display_string;
  if (d == "Tree" || d == "Tree_Green" || d == "HomeIndoor" || d == "Text") return true;
  if (d == "Vehicle" || d == "Animal") return box_within_frame_share(t.box, image, 0.05);
  return false;
}

bool OvxTaggerV7::scene_text_detected(std::vector<Entity> rois, FrameImage image) {
  float sum = 0.0f;
  for (const Entity& roi : rois) {
    if (roi.object_label == "text_invalid" && static_cast<double>(roi.box.Area()) >= 0.0) sum += roi.box.Area();
  }
  const bool detected =
      (static_cast<double>(image.cols) * 0.03) * static_cast<double>(image.rows) <= static_cast<double>(sum);
  for (const Entity& roi : rois) {
    if (roi.object_label == "text" && (static_cast<double>(image.cols) * 0.5) * static_cast<double>(image.rows) <=
                                          static_cast<double>(roi.box.Area()))
      return false;
  }
  return detected;
}

std::vector<Entity> OvxTaggerV7::get_tags(FrameImage image) {
  std::vector<Entity> result;
  bool scene_text = false;
  if (working_mode == ROI_AND_SCENE || working_mode == ROI_ONLY) {
    std::vector<Entity> rois = get_unfiltered_rois(image);
    HeadOrPersonInText h = head_or_person_in_text(rois, image);
    scene_text = scene_text_detected(rois, image);
    KAV_LOG_AS(log_file, "QK Debug In get_tags is_scene_text_detected=[%d]\n", scene_text ? 1 : 0);
    if (h.found) {
      result = {make_text_entity(h)};
      KAV_LOG_AS(log_file, "candidate_for_face_within_text_found\n");
    } else {
      TextInvalidTags r = get_roi_tags_v7(image, get_filtered_rois(rois, image));
      result = r.tags;
      bool decided = false;
      if (!result.empty()) {
        KAV_LOG_AS(log_file,
                   "QK Debug In basetagger 1 with text invalid tagged_entities[0].display_tag = [%s], "
                   "score=[%f], is_scene_text_detected=[%d]\n",
                   result[0].display_string.c_str(), static_cast<double>(result[0].score), scene_text ? 1 : 0);
        if (text_invalid_fires(r, result[0], true, scene_text)) {
          result = {text_invalid_entity()};
          decided = true;
        }
      }
      if (!decided && scene_text && (result.empty() || result[0].display_string == "Others")) {
        kav_debug::write_stdout("\n\n\nentered in first if\n\n\n");
        result = {text_invalid_entity()};
      }
    }
  }
  if (working_mode == ROI_AND_SCENE || working_mode == SCENE_ONLY) {
    if (!result.empty() && !check_frame_level_tag(result, image)) return result;
    TextInvalidTags s = get_scene_tags_v7(image);
    const std::vector<Entity>& scene = s.tags;
    if (!scene.empty()) {
      KAV_LOG_AS(log_file,
                 "QK Debug In basetagger 2 with text invalid scene_entities[0].display_tag = [%s], "
                 "tag score=[%f], is_scene_text_detected=[%d]\n",
                 scene[0].display_string.c_str(), static_cast<double>(scene[0].score), scene_text ? 1 : 0);
      if (text_invalid_fires(s, scene[0], false, scene_text)) return {text_invalid_entity()};
    }
    if (scene_text && (scene.empty() || scene[0].display_string == "Others")) {
      kav_debug::write_stdout("\n\n\nentered in second if\n\n\n");
      return {text_invalid_entity()};
    }
    if (scene.empty()) return result;
    if (!result.empty() && result[0].display_string == "Text" && box_exceeds_frame_share(result[0].box, image, 0.25)) {
      if (scene[0].display_string == "Others_CH") result = scene;
    } else {
      result = scene;
    }
  }
  return result;
}
