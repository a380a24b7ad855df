#pragma once

#include <memory>
#include <string>
#include <vector>

#include "tagger/interfaces/IImageTagFilterer.h"

// Scene-branch filterer that leaves the foreground classes Animal, Bird and Vehicle to the region
// branch, optionally thresholds the rest, and reports one tag per cluster.
class FGConstrainedImageTagFilterer : public IImageTagFilterer {
 public:
  FGConstrainedImageTagFilterer(std::shared_ptr<DataHandler> data_handler_, bool apply_threshold_);

  std::vector<Entity> filter(std::vector<Entity> entities) override;

  std::vector<std::string> excluded_tags;
  bool apply_threshold;
};
