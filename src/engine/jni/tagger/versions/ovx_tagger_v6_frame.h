#pragma once

#include "tagger/versions/frame_tagger_over.h"
#include "tagger/versions/ovx_tagger_v6.h"

// Frame tagging with the networks of OvxTaggerV6: a large person, or the scene tags of the whole frame.
class OvxTaggerV6Frame : public FrameTaggerOver<OvxTaggerV6> {
 public:
  OvxTaggerV6Frame(std::shared_ptr<Classifier> classifier, std::shared_ptr<ObjectDetector> detector,
                   std::shared_ptr<DataHandler> store);
};
