#pragma once

#include <memory>
#include <vector>

#include "tagger/interfaces/ITagMapper.h"

// Scene-branch mapper that zeroes the classes at or below their suppression threshold (and
// renormalises) before scoring the display tags.
class DefaultMapper : public ITagMapper {
 public:
  explicit DefaultMapper(std::shared_ptr<DataHandler> data_handler_);

  std::vector<Entity> map(std::vector<float> probs) override;
};
