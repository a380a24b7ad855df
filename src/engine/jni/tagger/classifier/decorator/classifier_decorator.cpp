/*
 * Forwards each frame to the wrapped classifier and returns its scores unchanged, sharing
 * ownership of that classifier.
 */
#include "tagger/classifier/decorator/classifier_decorator.h"

#include <utility>

ClassifierDecorator::ClassifierDecorator(std::shared_ptr<IClassifier> wrapped_)
    : wrapped(std::move(wrapped_)) {}

ClassifierDecorator::~ClassifierDecorator() = default;

std::vector<float> ClassifierDecorator::classify(cv::Mat image) { return wrapped->classify(image); }
