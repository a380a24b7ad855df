#pragma once

#include <memory>
#include <opencv2/core.hpp>

#include <vector>
#include "image/frame_image.h"

#include "tagger/classifier/decorator/classifier_decorator.h"

// Holds the scores steady while consecutive frames classify alike: as long as a frame's scores
// are similar to the stored ones, the stored ones are answered.
class ClassifierWithCompareFeature : public ClassifierDecorator {
 public:
  explicit ClassifierWithCompareFeature(std::shared_ptr<IClassifier> wrapped_);

  std::vector<float> classify(FrameImage image) override;

  std::vector<float> check_prev_featuremap(std::vector<float> scores);

 protected:
  std::vector<float> previous_scores;
};
