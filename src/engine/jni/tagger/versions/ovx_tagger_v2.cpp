/*
 * Builds the version 2 pipeline by handing this object to the shared wiring for person-verified
 * regions.
 */
#include "tagger/versions/ovx_tagger_v2.h"

#include "tagger/versions/pipeline_wiring.h"

OvxTaggerV2::OvxTaggerV2(std::shared_ptr<Classifier> classifier, std::shared_ptr<ObjectDetector> detector,
                         std::shared_ptr<DataHandler> store) {
  wire_person_verified(*this, classifier, detector, store);
}
