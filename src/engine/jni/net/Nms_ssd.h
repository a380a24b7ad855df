#pragma once

#include <vector>

#include "net/DecodeBoxesSSD.h"
#include "net/Tensor.h"

// Tuning of the SSD post-processing, read at the moment of use.
extern int NUM_PRIORS;              // prior rows processed by softmax, classification and suppression
extern float CONFIDENCE_THRESHOLD;  // least best-class probability of a candidate
extern float OVERLAP_THRESHOLD;     // overlap with a kept box at which a candidate is dropped
extern int TOP_BOXES;               // most candidates per class entering suppression

// Softmax over the first num_classes values of each of NUM_PRIORS rows, in place; returns the view.
// A view too small for that is left untouched (with a log line).
Tensor2D<float> softmax(Tensor2D<float> scores, int num_classes);

// Per row (NUM_PRIORS of them), the lowest class >= 1 with the highest positive value, or -1.
// Empty (with a log line) when the view is too small.
std::vector<int> get_classification_index(Tensor2D<float> scores, int num_classes);

// Per-class suppression of decoded SSD boxes. Stateless.
class NMS_SSD {
 public:
  // Kept detections (x1, y1, x2, y2, score, class): classes ascending, each in the order kept.
  // conf is turned into probabilities in place.
  static std::vector<std::vector<float>> nms(const std::vector<SSDBox>& boxes, Tensor2D<float> conf, int num_classes);
};
