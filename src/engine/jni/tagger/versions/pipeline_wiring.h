#pragma once

#include <memory>

#include "tagger/versions/tagger_inputs.h"

class BaseTagger;
class IClassifier;
class IROIFilterer;
class IROITagFilterer;

// The setter sequences that several tagger versions share. Each version's constructor calls them in
// its own order; the order of the setters is kept as each version wires them.

// Versions 2 and 3: every component, person-verified regions, plain whole-frame classifier.
void wire_person_verified(BaseTagger& tagger, std::shared_ptr<Classifier> classifier,
                          std::shared_ptr<ObjectDetector> detector, std::shared_ptr<DataHandler> store);

// Region branch: detector adapter, the given ROI filterer and ROI classifier, suppression mapper.
void wire_roi_branch(BaseTagger& tagger, std::shared_ptr<ObjectDetector> detector,
                     std::shared_ptr<IROIFilterer> roi_filterer, std::shared_ptr<IClassifier> roi_classifier,
                     std::shared_ptr<DataHandler> store);

// Scene branch tail: default mapper and the foreground-constrained filterer with thresholds on.
void wire_scene_tail(BaseTagger& tagger, std::shared_ptr<DataHandler> store);

// The whole-frame classifier of versions 4 to 6: a plain adapter over classifier whose top class,
// when the taxonomy lists it for verification, is taken from the top crop instead.
std::shared_ptr<IClassifier> verified_top_crop_classifier(std::shared_ptr<Classifier> classifier,
                                                          const DataHandler& store);

// Versions 5 and 6: the whole frame classified together with its mirror image, each top-crop
// verified, then the scene branch tail.
void wire_flipped_verified_scene(BaseTagger& tagger, std::shared_ptr<Classifier> classifier,
                                 std::shared_ptr<DataHandler> store);

// Versions 4 and 5 for video: the region branch over type-constrained regions whose tags are
// verified for people and persons.
void wire_people_verified_regions(BaseTagger& tagger, std::shared_ptr<Classifier> classifier,
                                  std::shared_ptr<ObjectDetector> detector, std::shared_ptr<DataHandler> store);

// Versions 5 and 6, which differ only in their ROI filterer: region tags verified for text,
// people and persons, and the flipped, verified whole frame.
void wire_text_verified(BaseTagger& tagger, std::shared_ptr<Classifier> classifier,
                        std::shared_ptr<ObjectDetector> detector, std::shared_ptr<IROIFilterer> roi_filterer,
                        std::shared_ptr<DataHandler> store);
