#include "tagger/versions/ovx_tagger_v5.h"

#include "tagger/classifier/base_classifier.h"
#include "tagger/data_handler/data_handler.h"
#include "tagger/filterer/roi/TypeConstrainedROIFilterer.h"
#include "tagger/filterer/roi_tag/TextPeoplePersonVerifiedROITagFilterer.h"
#include "tagger/versions/pipeline_wiring.h"

OvxTaggerV5::OvxTaggerV5(std::shared_ptr<Classifier> classifier, std::shared_ptr<ObjectDetector> detector,
                         std::shared_ptr<DataHandler> store) {
  wire_roi_branch(*this, detector, std::make_shared<TypeConstrainedROIFilterer>(),
                  std::make_shared<BaseClassifier>(classifier), store);
  set_roi_tag_filterer(std::make_shared<TextPeoplePersonVerifiedROITagFilterer>(store));
  wire_flipped_verified_scene(*this, classifier, store);
}
