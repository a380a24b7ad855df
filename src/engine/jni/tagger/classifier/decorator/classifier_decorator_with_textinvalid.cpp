/*
 * Passes each frame straight to the wrapped text-invalid classifier. The base is
 * default-constructed because the wrapped object does the classifying, not this one's inherited
 * network.
 */
#include "tagger/classifier/decorator/classifier_decorator_with_textinvalid.h"

#include <utility>

ClassifierDecorator_with_textinvalid::ClassifierDecorator_with_textinvalid(
    std::shared_ptr<BaseClassifier_with_textinvalid> wrapped_)
    : BaseClassifier_with_textinvalid(), wrapped(std::move(wrapped_)) {}

ClassifierDecorator_with_textinvalid::~ClassifierDecorator_with_textinvalid() = default;

std::vector<float> ClassifierDecorator_with_textinvalid::classify(cv::Mat image) {
  return wrapped->classify(image);
}
