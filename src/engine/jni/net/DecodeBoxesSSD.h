#pragma once

#include <array>
#include <vector>

#include "net/Tensor.h"

// One decoded SSD box (x1, y1, x2, y2), normalised. A fixed-size row: a frame decodes all
// 8190 priors, and a heap vector per prior would cost as much as the decoding itself.
using SSDBox = std::array<float, 4>;

// Decodes the location layer of the SSD detector against the prior boxes. Stateless.
class DecodeBoxesSSD {
 public:
  // One box per prior, in prior order. A layer with fewer than 8190 rows or fewer than four values
  // a row yields no boxes (with a log line).
  static std::vector<SSDBox> decode(Tensor2D<float> loc);
};
