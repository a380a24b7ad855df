#pragma once

#include <memory>

#include "tagger/base_tagger.h"
#include "tagger/versions/tagger_inputs.h"

// Version 5: as version 4 with text verification of regions and a mirrored second look.
class OvxTaggerV5 : public BaseTagger {
 public:
  OvxTaggerV5(std::shared_ptr<Classifier> classifier, std::shared_ptr<ObjectDetector> detector,
              std::shared_ptr<DataHandler> store);
};
