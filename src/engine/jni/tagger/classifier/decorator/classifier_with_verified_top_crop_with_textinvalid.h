/*
 * Binds the verified top crop template to the text-invalid decorator base. The two-pass
 * classification is inherited, and only the log name is fixed here.
 */
#pragma once

#include <memory>
#include <utility>
#include <vector>

#include "tagger/classifier/decorator/classifier_decorator_with_textinvalid.h"
#include "tagger/classifier/decorator/classifier_with_verified_top_crop_over.h"

// ClassifierWithVerifiedTopCrop over a text-invalid classifier.
class ClassifierWithVerifiedTopCrop_with_textinvalid
    : public ClassifierWithVerifiedTopCropOver<ClassifierDecorator_with_textinvalid> {
 public:
  // The list is taken by value and moved on, so later changes to the caller's copy have no effect.
  ClassifierWithVerifiedTopCrop_with_textinvalid(std::shared_ptr<BaseClassifier_with_textinvalid> wrapped_,
                                                 std::vector<int> verified_classes_)
      : ClassifierWithVerifiedTopCropOver(std::move(wrapped_), std::move(verified_classes_),
                                          "classifier_with_verified_top_crop_with_textinvalid") {}
};
