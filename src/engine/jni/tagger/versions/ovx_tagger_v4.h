#pragma once

#include <memory>

#include "tagger/base_tagger.h"

class Classifier;
class DataHandler;
class ObjectDetector;

// Version 4: type-constrained regions, people/person verification, verified top crop.
class OvxTaggerV4 : public BaseTagger {
 public:
  OvxTaggerV4(std::shared_ptr<Classifier> classifier, std::shared_ptr<ObjectDetector> detector,
              std::shared_ptr<DataHandler> store);
};
