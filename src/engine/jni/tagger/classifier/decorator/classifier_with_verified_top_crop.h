#pragma once

#include <memory>
#include <utility>
#include <vector>

#include "tagger/classifier/decorator/classifier_decorator.h"
#include "tagger/classifier/decorator/classifier_with_verified_top_crop_over.h"

// When the frame's top class is one of verified_classes, classifies the upper part of the frame
// instead and answers those scores.
class ClassifierWithVerifiedTopCrop : public ClassifierWithVerifiedTopCropOver<ClassifierDecorator> {
 public:
  ClassifierWithVerifiedTopCrop(std::shared_ptr<IClassifier> wrapped_, std::vector<int> verified_classes_)
      : ClassifierWithVerifiedTopCropOver(std::move(wrapped_), std::move(verified_classes_),
                                          "classifier_with_verified_top_crop") {}
};
