#pragma once

#include <memory>
#include <vector>

#include "tagger/interfaces/IROITagFilterer.h"

// Passes a "people" ROI through as the People tag and turns a confident "person" ROI into a single
// Person tag, unless the classifier's first tag shows a baby or only clothing or shoes.
class PeoplePersonVerifiedROITagFilterer : public IROITagFilterer {
 public:
  explicit PeoplePersonVerifiedROITagFilterer(std::shared_ptr<DataHandler> data_handler_);

  std::vector<Entity> filter(std::vector<Entity> tags) override;
};
