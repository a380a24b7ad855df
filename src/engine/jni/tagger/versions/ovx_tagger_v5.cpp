/*
 * Builds version 5 through the text-verified wiring and supplies the region filterer; version 6
 * uses the same wiring with another filterer.
 */
#include "tagger/versions/ovx_tagger_v5.h"

#include "tagger/filterer/roi/TypeConstrainedROIFilterer.h"
#include "tagger/versions/pipeline_wiring.h"

OvxTaggerV5::OvxTaggerV5(std::shared_ptr<Classifier> classifier, std::shared_ptr<ObjectDetector> detector,
                         std::shared_ptr<DataHandler> store) {
  wire_text_verified(*this, classifier, detector, std::make_shared<TypeConstrainedROIFilterer>(), store);
}
