/*
 * Declares a tagger that adds only its own wiring to BaseTagger; tagging itself runs the inherited
 * code.
 */
#pragma once

#include <memory>

#include "tagger/base_tagger.h"
#include "tagger/versions/tagger_inputs.h"

// Version 2: person-verified regions, plain whole-frame classification.
class OvxTaggerV2 : public BaseTagger {
 public:
  OvxTaggerV2(std::shared_ptr<Classifier> classifier, std::shared_ptr<ObjectDetector> detector,
              std::shared_ptr<DataHandler> store);
};
