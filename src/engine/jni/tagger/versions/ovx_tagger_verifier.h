#pragma once

#include <memory>

#include "tagger/base_tagger.h"

class Classifier;
class DataHandler;

// The verifier mode: no detector and no region branch; the centre of the frame is classified and
// the one "CH" tag is reported with its score.
class OvxTaggerVerifier : public BaseTagger {
 public:
  OvxTaggerVerifier(std::shared_ptr<Classifier> verifier, std::shared_ptr<DataHandler> store);
};
