/*
 * Repeats the wiring of version 4 with one more layer around the image classifier.
 */
#include "tagger/versions/ovx_tagger_v5_video.h"

#include "tagger/classifier/decorator/classifier_with_compare_feature.h"
#include "tagger/versions/pipeline_wiring.h"

OvxTaggerV5Video::OvxTaggerV5Video(std::shared_ptr<Classifier> classifier, std::shared_ptr<ObjectDetector> detector,
                                   std::shared_ptr<DataHandler> store) {
  wire_people_verified_regions(*this, classifier, detector, store);
  // The comparing layer is the outermost, so a classification it holds already includes the
  // outcome of the top crop check.
  set_image_classifier(
      std::make_shared<ClassifierWithCompareFeature>(verified_top_crop_classifier(classifier, *store)));
  wire_scene_tail(*this, store);
}
