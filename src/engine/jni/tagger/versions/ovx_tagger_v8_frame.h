#pragma once

#include "tagger/versions/frame_tagger_over.h"
#include "tagger/versions/ovx_tagger_v8.h"

// Frame tagging with the networks of OvxTaggerV8: a large person, or the scene tags of the whole frame.
class OvxTaggerV8Frame : public FrameTaggerOver<OvxTaggerV8> {
 public:
  OvxTaggerV8Frame(std::shared_ptr<Classifier> classifier, std::shared_ptr<ObjectDetector> detector,
                   std::shared_ptr<DataHandler> store);
};
