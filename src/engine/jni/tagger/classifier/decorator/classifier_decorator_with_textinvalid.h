#pragma once

#include "tagger/classifier/base_classifier_with_textinvalid.h"
#include "tagger/classifier/decorator/classifier_decorator_over.h"

// The decorator base for text-invalid classifiers. It is itself a text-invalid classifier, so a
// decorated one can be installed where a text-invalid classifier is required.
class ClassifierDecorator_with_textinvalid : public ClassifierDecoratorOver<BaseClassifier_with_textinvalid> {
 public:
  using ClassifierDecoratorOver::ClassifierDecoratorOver;
};
