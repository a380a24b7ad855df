#include "tagger/versions/ovx_tagger_v4.h"

#include "tagger/classifier/base_classifier.h"
#include "tagger/classifier/decorator/classifier_with_verified_top_crop.h"
#include "tagger/data_handler/data_handler.h"
#include "tagger/filterer/roi/TypeConstrainedROIFilterer.h"
#include "tagger/filterer/roi_tag/PeoplePersonVerifiedROITagFilterer.h"
#include "tagger/versions/pipeline_wiring.h"
#include "tagger/versions/verified_top_crop_classes.h"

OvxTaggerV4::OvxTaggerV4(std::shared_ptr<Classifier> classifier, std::shared_ptr<ObjectDetector> detector,
                         std::shared_ptr<DataHandler> store) {
  wire_roi_branch(*this, detector, std::make_shared<TypeConstrainedROIFilterer>(),
                  std::make_shared<BaseClassifier>(classifier), store);
  set_roi_tag_filterer(std::make_shared<PeoplePersonVerifiedROITagFilterer>(store));
  std::vector<int> verified = verified_top_crop_classes(*store);
  set_image_classifier(
      std::make_shared<ClassifierWithVerifiedTopCrop>(std::make_shared<BaseClassifier>(classifier), verified));
  wire_scene_tail(*this, store);
}
