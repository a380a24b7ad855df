#pragma once

#include <memory>
#include <opencv2/core.hpp>

#include <vector>
#include "image/frame_image.h"

#include "tagger/filterer/image_tag/FGConstrainedImageTagFilterer.h"
#include "tagger/versions/frame_tagging.h"
#include "tagger/versions/tagger_inputs.h"
#include "types/Entity.h"
#include "utils/kav_log.h"

// Frame tagging with the networks of Tagger: a large person, or the scene tags of the whole frame.
// Each frame class hands in the base name of its own source file and its own name, which the log
// line of get_tags carries.
template <class Tagger>
class FrameTaggerOver : public Tagger {
 public:
  // Ignores the working mode.
  std::vector<Entity> get_tags(FrameImage image) override {
    KAV_LOG_AS(log_file, "%s", class_name);
    return frame_person_or_scene_tags(*this, image, person_area_ratio);
  }

 protected:
  FrameTaggerOver(std::shared_ptr<Classifier> classifier, std::shared_ptr<ObjectDetector> detector,
                  std::shared_ptr<DataHandler> store, const char* log_file_, const char* class_name_)
      : Tagger(classifier, detector, store), person_area_ratio(0.04f), log_file(log_file_), class_name(class_name_) {
    // The detector's boxes are used as they come.
    this->set_roi_filterer(nullptr);
    this->set_image_tag_filterer(std::make_shared<FGConstrainedImageTagFilterer>(store, false));
  }

  float person_area_ratio;

 private:
  const char* log_file;
  const char* class_name;
};
