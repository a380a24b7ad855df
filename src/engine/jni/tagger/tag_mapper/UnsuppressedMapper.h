#pragma once

#include <memory>
#include <vector>

#include "tagger/interfaces/ITagMapper.h"

// Scene-branch mapper that scores the display tags from the raw probabilities.
class UnsuppressedMapper : public ITagMapper {
 public:
  explicit UnsuppressedMapper(std::shared_ptr<DataHandler> data_handler_);

  std::vector<Entity> map(std::vector<float> probs) override;
};
