/*
 * Answers with a Person tag or the whole-frame scene tags, bypassing the region and TextInvalid
 * decisions of version 7's get_tags.
 */
#include "tagger/versions/ovx_tagger_v7_frame.h"

#include "tagger/filterer/image_tag/FGConstrainedImageTagFilterer.h"
#include "tagger/versions/frame_tagging.h"
#include "utils/kav_log.h"

OvxTaggerV7Frame::OvxTaggerV7Frame(std::shared_ptr<Classifier> classifier, std::shared_ptr<ObjectDetector> detector,
                                   std::shared_ptr<DataHandler> store)
    : OvxTaggerV7(classifier, detector, store), person_area_ratio(0.04f) {
  // The detector's boxes are used as they come.
  set_roi_filterer(nullptr);
  // The version 7 constructor has already wired its pipeline, so this later call decides the
  // filter.
  set_image_tag_filterer(std::make_shared<FGConstrainedImageTagFilterer>(store, false));
}

// working_mode is not consulted.
std::vector<Entity> OvxTaggerV7Frame::get_tags(cv::Mat image) {
  KAV_LOG("OvxTaggerV7Frame");
  return frame_person_or_scene_tags(*this, image, person_area_ratio);
}
