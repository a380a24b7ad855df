#pragma once

#include <memory>
#include <opencv2/core.hpp>

#include <utility>
#include <vector>
#include "image/frame_image.h"

// The decorator base over Base, the kind of classifier it wraps and is itself: IClassifier, or
// BaseClassifier_with_textinvalid, so that a decorated text-invalid classifier can be installed
// where a text-invalid one is required. Decorators derived from it reach the wrapped classifier
// only through this forwarding classify.
template <class Base>
class ClassifierDecoratorOver : public Base {
 public:
  using Wrapped = Base;

  explicit ClassifierDecoratorOver(std::shared_ptr<Base> wrapped_) : Base(), wrapped(std::move(wrapped_)) {}

  std::vector<float> classify(FrameImage image) override { return wrapped->classify(image); }

 protected:
  std::shared_ptr<Base> wrapped;
};
