#pragma once

#include <memory>
#include <string>
#include <vector>

#include "tagger/interfaces/IROITagFilterer.h"

// Trusts a confident "person" detection over the classifier: such an ROI yields a single Person
// tag, unless the classifier's strongest class says the figure is a statue or a sculpture.
class PersonVerifiedROITagFilterer : public IROITagFilterer {
 public:
  explicit PersonVerifiedROITagFilterer(std::shared_ptr<DataHandler> data_handler_);

  std::vector<Entity> filter(std::vector<Entity> tags) override;

  // The top baseline tag of the entity with the largest top baseline score (the first on ties);
  // "none" for an empty list.
  std::string get_top_baseline_tag(std::vector<Entity> entities);
};
