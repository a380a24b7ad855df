#pragma once

#include <memory>
#include <vector>

#include "tagger/interfaces/IROITagMapper.h"

// Maps one region's scores, always with the suppression thresholds, and places every tag on the
// region's box. The region is forgotten after each map.
class DefaultROITagMapper : public IROITagMapper {
 public:
  explicit DefaultROITagMapper(std::shared_ptr<DataHandler> data_handler_);

  std::vector<Entity> map(std::vector<float> probs) override;
};
