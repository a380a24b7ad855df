#pragma once

#include <string>
#include <vector>

#include "net/Tensor.h"

// One grid point of the anchor-free detector.
struct CenterPrior {
  int x;
  int y;
  int stride;
};

// One decoded box, in network input pixels.
struct BoxInfo {
  float x1;
  float y1;
  float x2;
  float y2;
  float score;
  int label;
};

// The exponential approximation used throughout the anchor-free decoder (not the library expf).
float fast_exp(float v);
// 1 / (fast_exp(-v) + 1).
float fast_sigmoid(float v);

// Decodes the single "output" layer of the anchor-free detector: per grid point, class scores and
// four 8-bin distance distributions, turned into boxes and suppressed per class.
class RidedIriDecoder {
 public:
  RidedIriDecoder();
  ~RidedIriDecoder();

  void setdetectorparams(std::vector<int> input_size, int num_class, std::vector<std::string>& labels,
                         float score_threshold, float nms_threshold);

  // Rows (x1, y1, x2, y2 normalised to the input size, score, label): classes ascending, each
  // class in suppression order.
  std::vector<std::vector<float>> decode(Tensor2D<float>& feats);

  // Fills results (one vector per class) with the points scoring above threshold. A layer with
  // fewer rows than centre priors or fewer than num_class + 32 values a row yields nothing.
  void decode_infer(Tensor2D<float>& feats, std::vector<CenterPrior>& center_priors, float score_threshold,
                    std::vector<std::vector<BoxInfo>>& results);

  BoxInfo disPred2Bbox(const float* dfl_det, int label, float score, int x, int y, int stride);

  // Sorts by score (stable) and removes every box overlapping an earlier kept one by at least
  // nms_threshold; pairs that cannot overlap are skipped wherever that cannot change the result.
  static void nms(std::vector<BoxInfo>& boxes, float nms_threshold);
  // The same suppression comparing every kept box with every later one: the reference nms must
  // match for every input.
  static void nms_all_pairs(std::vector<BoxInfo>& boxes, float nms_threshold);

  int max_distance_bin = 7;
  std::vector<int> strides{8, 16, 32, 64};
  std::vector<std::string> labels;
  std::vector<CenterPrior> center_priors;
  int input_width = 0;
  int input_height = 0;
  int num_class = 0;
  float score_threshold = 0.0f;
  float nms_threshold = 0.0f;

 private:
  void generate_grid_center_priors();
};
