/*
 * Sets up the whole-image branch alone: one network behind a centre crop, then a tag mapper and a
 * binary filter built for "CH". The constructor takes no detector and wires no region step.
 */
#include "tagger/versions/ovx_tagger_verifier.h"

#include "tagger/classifier/base_classifier.h"
#include "tagger/classifier/decorator/classifier_with_center_crop.h"
#include "tagger/filterer/image_tag/BinaryTagFilterer.h"
#include "tagger/tag_mapper/UnsuppressedMapper.h"

OvxTaggerVerifier::OvxTaggerVerifier(std::shared_ptr<Classifier> verifier, std::shared_ptr<DataHandler> store) {
  set_image_classifier(std::make_shared<ClassifierWithCenterCrop>(std::make_shared<BaseClassifier>(verifier)));
  set_image_tag_mapper(std::make_shared<UnsuppressedMapper>(store));
  set_image_tag_filterer(std::make_shared<BinaryTagFilterer>(store, "CH"));
}
