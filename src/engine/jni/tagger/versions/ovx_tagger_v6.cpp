#include "tagger/versions/ovx_tagger_v6.h"

#include "tagger/filterer/roi/PersonTypeConstrainedROIFilterer.h"
#include "tagger/versions/frame_area.h"
#include "tagger/versions/pipeline_wiring.h"
#include "taxonomy/data_handler.h"
#include "utils/debug_stdout.h"
#include "utils/kav_log.h"

OvxTaggerV6::OvxTaggerV6(std::shared_ptr<Classifier> classifier, std::shared_ptr<ObjectDetector> detector,
                         std::shared_ptr<DataHandler> store) {
  wire_text_verified(*this, classifier, detector, std::make_shared<PersonTypeConstrainedROIFilterer>(), store);
  taxonomy = store;
}

HeadOrPersonInText OvxTaggerV6::head_or_person_in_text(std::vector<Entity> rois, FrameImage image) {
  kav_debug::write_stdout("unfil roi size " + std::to_string(rois.size()) + "\n");
  return find_head_or_person_in_text(rois, image);
}

bool OvxTaggerV6::check_frame_level_tag(std::vector<Entity> tags, FrameImage image) {
  if (tags.empty()) return false;
  const Entity& t = tags.front();
  const std::string& d = t.display_string;
  if (d == "Tree" || d == "Tree_Green" || d == "HomeIndoor") return true;
  if (d == "Text") return box_within_frame_share(t.box, image, 0.25);
  if (d == "Vehicle" || d == "Animal") return box_within_frame_share(t.box, image, 0.05);
  return false;
}

std::vector<Entity> OvxTaggerV6::get_tags(FrameImage image) {
  std::vector<Entity> result;
  if (working_mode == ROI_AND_SCENE || working_mode == ROI_ONLY) {
    std::vector<Entity> rois = get_unfiltered_rois(image);
    HeadOrPersonInText h = head_or_person_in_text(rois, image);
    if (h.found) {
      result = {make_text_entity(h)};
      KAV_LOG("candidate_for_face_within_text_found\n");
    } else {
      result = get_roi_tags(image, get_filtered_rois(rois, image));
    }
  }
  if (working_mode == ROI_AND_SCENE || working_mode == SCENE_ONLY) {
    if (!result.empty() && !check_frame_level_tag(result, image)) return result;
    std::vector<Entity> scene = get_scene_tags(image);
    if (!scene.empty()) result = scene;
  }
  return result;
}
