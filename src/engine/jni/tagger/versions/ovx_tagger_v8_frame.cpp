/*
 * Hands the networks and log names to FrameTaggerOver, whose get_tags takes the place of the
 * version 8 decision.
 */
#include "tagger/versions/ovx_tagger_v8_frame.h"

#include <utility>

OvxTaggerV8Frame::OvxTaggerV8Frame(std::shared_ptr<Classifier> classifier, std::shared_ptr<ObjectDetector> detector,
                                   std::shared_ptr<DataHandler> store)
    : FrameTaggerOver(std::move(classifier), std::move(detector), std::move(store), "ovx_tagger_v8_frame",
                      "OvxTaggerV8Frame") {}
