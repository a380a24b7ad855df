#pragma once

#include <memory>
#include <utility>

#include "tagger/interfaces/IBaseFilterer.h"

class DataHandler;

// A filterer that decides by the taxonomy: the base of the image and the ROI tag filterers, which
// read thresholds, types and clusters from the store they are given.
class ITaxonomyFilterer : public IBaseFilterer {
 public:
  explicit ITaxonomyFilterer(std::shared_ptr<DataHandler> data_handler_) : data_handler(std::move(data_handler_)) {}

  std::shared_ptr<DataHandler> data_handler;
};
