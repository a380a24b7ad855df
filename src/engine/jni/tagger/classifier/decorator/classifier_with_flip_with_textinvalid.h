#pragma once

#include "tagger/classifier/decorator/classifier_decorator_with_textinvalid.h"
#include "tagger/classifier/decorator/classifier_with_flip_over.h"

// ClassifierWithFlip over a text-invalid classifier.
class ClassifierWithFlip_with_textinvalid : public ClassifierWithFlipOver<ClassifierDecorator_with_textinvalid> {
 public:
  using ClassifierWithFlipOver::ClassifierWithFlipOver;
};
