/*
 * Passes the networks and the two log names to FrameTaggerOver, which holds the tagging and the
 * filter setup.
 */
#include "tagger/versions/ovx_tagger_v6_frame.h"

#include <utility>

OvxTaggerV6Frame::OvxTaggerV6Frame(std::shared_ptr<Classifier> classifier, std::shared_ptr<ObjectDetector> detector,
                                   std::shared_ptr<DataHandler> store)
    : FrameTaggerOver(std::move(classifier), std::move(detector), std::move(store), "ovx_tagger_v6_frame",
                      "OvxTaggerV6Frame") {}
