#pragma once

#include <memory>

#include "tagger/base_tagger.h"
#include "tagger/versions/tagger_inputs.h"

// Version 5 for video: as version 4, holding a classification while the scene stays alike.
class OvxTaggerV5Video : public BaseTagger {
 public:
  OvxTaggerV5Video(std::shared_ptr<Classifier> classifier, std::shared_ptr<ObjectDetector> detector,
                   std::shared_ptr<DataHandler> store);
};
