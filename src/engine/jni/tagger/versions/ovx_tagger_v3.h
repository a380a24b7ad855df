#pragma once

#include <memory>

#include "tagger/base_tagger.h"

class Classifier;
class DataHandler;
class ObjectDetector;

// Version 3: wired as version 2; its taxonomy differs.
class OvxTaggerV3 : public BaseTagger {
 public:
  OvxTaggerV3(std::shared_ptr<Classifier> classifier, std::shared_ptr<ObjectDetector> detector,
              std::shared_ptr<DataHandler> store);
};
