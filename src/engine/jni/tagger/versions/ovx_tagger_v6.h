#pragma once

#include "image/frame_image.h"

#include <memory>
#include <vector>

#include "tagger/base_tagger.h"
#include "tagger/versions/head_or_person_in_text.h"
#include "tagger/versions/tagger_inputs.h"

// Versions 6 (and the alternative detector of version 9): a large text region holding a person is
// Text at once; a region result whose top tag describes the whole scene gives way to the scene tags.
class OvxTaggerV6 : public BaseTagger {
 public:
  OvxTaggerV6(std::shared_ptr<Classifier> classifier, std::shared_ptr<ObjectDetector> detector,
              std::shared_ptr<DataHandler> store);

  std::vector<Entity> get_tags(FrameImage image) override;

  HeadOrPersonInText head_or_person_in_text(std::vector<Entity> rois, FrameImage image);
  // Looks at the first tag only; the caller passes a non-empty list.
  bool check_frame_level_tag(std::vector<Entity> tags, FrameImage image);

 protected:
  std::shared_ptr<DataHandler> taxonomy;
};
