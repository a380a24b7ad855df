#pragma once

#include <memory>

#include "tagger/base_tagger.h"
#include "tagger/versions/tagger_inputs.h"

// Version 4: type-constrained regions, people/person verification, verified top crop.
class OvxTaggerV4 : public BaseTagger {
 public:
  OvxTaggerV4(std::shared_ptr<Classifier> classifier, std::shared_ptr<ObjectDetector> detector,
              std::shared_ptr<DataHandler> store);
};
