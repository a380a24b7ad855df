#pragma once

#include "tagger/classifier/decorator/classifier_decorator.h"
#include "tagger/classifier/decorator/classifier_with_flip_over.h"

// Classifies the frame and its mirror image and averages the two score vectors.
class ClassifierWithFlip : public ClassifierWithFlipOver<ClassifierDecorator> {
 public:
  using ClassifierWithFlipOver::ClassifierWithFlipOver;
};
