#include "tagger/versions/pipeline_wiring.h"

#include <utility>
#include <vector>

#include "tagger/base_tagger.h"
#include "tagger/classifier/base_classifier.h"
#include "tagger/classifier/decorator/classifier_with_flip.h"
#include "tagger/classifier/decorator/classifier_with_verified_top_crop.h"
#include "tagger/detector/base_detector.h"
#include "tagger/filterer/image_tag/FGConstrainedImageTagFilterer.h"
#include "tagger/filterer/roi/PersonVerifiedROIFilterer.h"
#include "tagger/filterer/roi/TypeConstrainedROIFilterer.h"
#include "tagger/filterer/roi_tag/PeoplePersonVerifiedROITagFilterer.h"
#include "tagger/filterer/roi_tag/PersonVerifiedROITagFilterer.h"
#include "tagger/filterer/roi_tag/TextPeoplePersonVerifiedROITagFilterer.h"
#include "tagger/tag_mapper/DefaultMapper.h"
#include "tagger/tag_mapper/DefaultROITagMapper.h"
#include "tagger/tag_mapper/SuppressionConstrainedMapper.h"
#include "tagger/versions/verified_top_crop_classes.h"
#include "taxonomy/data_handler.h"

// Leaves the ROI tag filterer unset, because that is where the callers differ; both callers in
// this file set it right after this returns.
void wire_roi_branch(BaseTagger& tagger, std::shared_ptr<ObjectDetector> detector,
                     std::shared_ptr<IROIFilterer> roi_filterer, std::shared_ptr<IClassifier> roi_classifier,
                     std::shared_ptr<DataHandler> store) {
  tagger.set_roi_detector(std::make_shared<BaseDetector>(detector));
  tagger.set_roi_filterer(std::move(roi_filterer));
  tagger.set_roi_classifier(std::move(roi_classifier));
  tagger.set_roi_tag_mapper(std::make_shared<SuppressionConstrainedMapper>(store));
}

void wire_scene_tail(BaseTagger& tagger, std::shared_ptr<DataHandler> store) {
  tagger.set_image_tag_mapper(std::make_shared<DefaultMapper>(store));
  tagger.set_image_tag_filterer(std::make_shared<FGConstrainedImageTagFilterer>(store, true));
}

// The store is read only during this call: the result is built from the classifier and a list of
// ids, so it holds no reference to the store.
std::shared_ptr<IClassifier> verified_top_crop_classifier(std::shared_ptr<Classifier> classifier,
                                                          const DataHandler& store) {
  std::vector<int> verified = verified_top_crop_classes(store);
  return std::make_shared<ClassifierWithVerifiedTopCrop>(std::make_shared<BaseClassifier>(classifier), verified);
}

void wire_flipped_verified_scene(BaseTagger& tagger, std::shared_ptr<Classifier> classifier,
                                 std::shared_ptr<DataHandler> store) {
  // The nesting order matters: the flip decorator wraps the top-crop one, so whatever it
  // classifies passes through the top-crop check. The store is dereferenced here and must not be
  // null.
  tagger.set_image_classifier(std::make_shared<ClassifierWithFlip>(verified_top_crop_classifier(classifier, *store)));
  wire_scene_tail(tagger, store);
}

// Sets the region branch only; the whole-frame classifier, mapper and filterer remain for the
// caller to set.
void wire_people_verified_regions(BaseTagger& tagger, std::shared_ptr<Classifier> classifier,
                                  std::shared_ptr<ObjectDetector> detector, std::shared_ptr<DataHandler> store) {
  wire_roi_branch(tagger, detector, std::make_shared<TypeConstrainedROIFilterer>(),
                  std::make_shared<BaseClassifier>(classifier), store);
  tagger.set_roi_tag_filterer(std::make_shared<PeoplePersonVerifiedROITagFilterer>(store));
}

void wire_text_verified(BaseTagger& tagger, std::shared_ptr<Classifier> classifier,
                        std::shared_ptr<ObjectDetector> detector, std::shared_ptr<IROIFilterer> roi_filterer,
                        std::shared_ptr<DataHandler> store) {
  // The filterer is handed on by move since it is not used again, while classifier and store are
  // copied because the whole-frame wiring below still needs them.
  wire_roi_branch(tagger, detector, std::move(roi_filterer), std::make_shared<BaseClassifier>(classifier), store);
  tagger.set_roi_tag_filterer(std::make_shared<TextPeoplePersonVerifiedROITagFilterer>(store));
  wire_flipped_verified_scene(tagger, classifier, store);
}

void wire_person_verified(BaseTagger& tagger, std::shared_ptr<Classifier> classifier,
                          std::shared_ptr<ObjectDetector> detector, std::shared_ptr<DataHandler> store) {
  tagger.set_roi_detector(std::make_shared<BaseDetector>(detector));
  tagger.set_roi_filterer(std::make_shared<PersonVerifiedROIFilterer>());
  tagger.set_roi_classifier(std::make_shared<BaseClassifier>(classifier));
  // This mapper is why the region setters are written out here: wire_roi_branch would install
  // SuppressionConstrainedMapper instead.
  tagger.set_roi_tag_mapper(std::make_shared<DefaultROITagMapper>(store));
  tagger.set_roi_tag_filterer(std::make_shared<PersonVerifiedROITagFilterer>(store));
  // A second adapter over the same network: the two branches never share classifier state.
  tagger.set_image_classifier(std::make_shared<BaseClassifier>(classifier));
  wire_scene_tail(tagger, store);
}
