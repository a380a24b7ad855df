/*
 * Uses the same person-verified wiring as version 2, with the data handler passed in as store.
 */
#include "tagger/versions/ovx_tagger_v3.h"

#include "tagger/versions/pipeline_wiring.h"

OvxTaggerV3::OvxTaggerV3(std::shared_ptr<Classifier> classifier, std::shared_ptr<ObjectDetector> detector,
                         std::shared_ptr<DataHandler> store) {
  wire_person_verified(*this, classifier, detector, store);
}
