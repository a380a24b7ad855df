#pragma once

#include <memory>
#include <utility>

#include "tagger/interfaces/IBaseFilterer.h"

class DataHandler;

// Decides which of the display tags mapped for the whole frame the tagger reports.
class IImageTagFilterer : public IBaseFilterer {
 public:
  explicit IImageTagFilterer(std::shared_ptr<DataHandler> data_handler_)
      : data_handler(std::move(data_handler_)) {}

  std::shared_ptr<DataHandler> data_handler;
};
