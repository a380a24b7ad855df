#pragma once

#include "tagger/classifier/decorator/classifier_decorator_over.h"
#include "tagger/interfaces/IClassifier.h"

// Wraps another classifier; decorators derived from it reach the wrapped one only through
// this forwarding classify.
class ClassifierDecorator : public ClassifierDecoratorOver<IClassifier> {
 public:
  using ClassifierDecoratorOver::ClassifierDecoratorOver;
};
