/*
 * Assembles the pipeline in three steps: people-verified regions, a top crop classifier for the
 * whole image, and the shared scene tail.
 */
#include "tagger/versions/ovx_tagger_v4.h"

#include "tagger/versions/pipeline_wiring.h"

OvxTaggerV4::OvxTaggerV4(std::shared_ptr<Classifier> classifier, std::shared_ptr<ObjectDetector> detector,
                         std::shared_ptr<DataHandler> store) {
  wire_people_verified_regions(*this, classifier, detector, store);
  // store is dereferenced here, so it must not be null.
  set_image_classifier(verified_top_crop_classifier(classifier, *store));
  wire_scene_tail(*this, store);
}
