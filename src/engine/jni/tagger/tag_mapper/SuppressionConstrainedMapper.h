#pragma once

#include <memory>
#include <vector>

#include "tagger/interfaces/IROITagMapper.h"

// Maps one region's scores, leaving out the suppression thresholds for regions the detector
// called "person" (the classifier's person-like classes would otherwise be zeroed). Without a
// region it maps nothing. The region is forgotten after each map.
class SuppressionConstrainedMapper : public IROITagMapper {
 public:
  explicit SuppressionConstrainedMapper(std::shared_ptr<DataHandler> data_handler_);

  std::vector<Entity> map(std::vector<float> probs) override;
};
