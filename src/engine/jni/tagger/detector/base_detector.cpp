#include "tagger/detector/base_detector.h"

#include <string>
#include <utility>

#include "net/ObjectDetector.h"
#include "tagger/classifier/network_image.h"

BaseDetector::BaseDetector(std::shared_ptr<ObjectDetector> detector_) : detector(std::move(detector_)) {}

std::vector<Entity> BaseDetector::detect(FrameImage image) {
  // After a failed run the network may still hold the layers of an earlier frame: a refused
  // frame finds nothing rather than those objects.
  if (!network_image::run_whole_image(detector.get(), image)) return {};
  std::vector<std::string> names = detector->getLayerNames();
  int d0 = 0;
  int d1 = 0;
  int d2 = 0;
  int d3 = 0;
  return detector->get_box_entities(names, d0, d1, d2, d3);
}
