#pragma once

#include "tagger/versions/ovx_tagger_v7.h"

// Version 8 (the anchor-free detector): decides exactly as version 7.
class OvxTaggerV8 : public OvxTaggerV7 {
 public:
  OvxTaggerV8(std::shared_ptr<Classifier> classifier, std::shared_ptr<ObjectDetector> detector,
              std::shared_ptr<DataHandler> store);
};
