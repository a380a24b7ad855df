#pragma once

#include <memory>
#include <vector>

#include "tagger/interfaces/IROITagFilterer.h"

// As the people-aware filterer, but a confident Text tag on top keeps the region a text region:
// a person holding a document must not hide the text.
class TextPeoplePersonVerifiedROITagFilterer : public IROITagFilterer {
 public:
  explicit TextPeoplePersonVerifiedROITagFilterer(std::shared_ptr<DataHandler> data_handler_);

  std::vector<Entity> filter(std::vector<Entity> tags) override;
};
