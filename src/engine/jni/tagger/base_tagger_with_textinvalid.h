#pragma once

#include <memory>
#include <opencv2/core.hpp>

#include <vector>
#include "image/frame_image.h"

#include "tagger/TextInvalidTags.h"
#include "tagger/base_tagger.h"
#include "types/Entity.h"

class BaseClassifier_with_textinvalid;

// A tagger whose classifiers deliver, besides the class probabilities, a raw score for invalid
// text. The _v7 steps take that score out of the vector before mapping and report it as flags.
class BaseTagger_with_textinvalid : public BaseTagger {
 public:
  BaseTagger_with_textinvalid() = default;

  // Installs the classifier both here and as the image classifier of the base pipeline, so both
  // refer to one object.
  void set_image_classifier(std::shared_ptr<BaseClassifier_with_textinvalid> classifier);

  virtual TextInvalidTags get_scene_tags_v7(FrameImage image);
  virtual TextInvalidTags get_roi_tags_v7(FrameImage image, std::vector<Entity> rois);

 protected:
  std::shared_ptr<BaseClassifier_with_textinvalid> textinvalid_classifier;
};
