#pragma once

#include "tagger/versions/frame_tagger_over.h"
#include "tagger/versions/ovx_tagger_v7.h"

// Frame tagging with the networks of OvxTaggerV7: a large person, or the scene tags of the whole frame.
class OvxTaggerV7Frame : public FrameTaggerOver<OvxTaggerV7> {
 public:
  OvxTaggerV7Frame(std::shared_ptr<Classifier> classifier, std::shared_ptr<ObjectDetector> detector,
                   std::shared_ptr<DataHandler> store);
};
