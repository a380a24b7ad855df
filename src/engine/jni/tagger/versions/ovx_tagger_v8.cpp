/*
 * Forwards to the protected version 7 constructor, changing only the file name in the log lines.
 */
#include "tagger/versions/ovx_tagger_v8.h"

OvxTaggerV8::OvxTaggerV8(std::shared_ptr<Classifier> classifier, std::shared_ptr<ObjectDetector> detector,
                         std::shared_ptr<DataHandler> store)
    : OvxTaggerV7(std::move(classifier), std::move(detector), std::move(store), "ovx_tagger_v8") {}
