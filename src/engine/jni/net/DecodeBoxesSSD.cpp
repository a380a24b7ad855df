/*
 * Turns the SSD location layer into corner boxes: each row moves the centre and scales the size of
 * the prior with the same index, and centre and size then become two corners. Nothing is clipped,
 * so coordinates may fall outside 0 to 1.
 */
#include "net/DecodeBoxesSSD.h"

#include <cmath>

#include "net/ssd_priors.h"
#include "utils/kav_log.h"

std::vector<SSDBox> DecodeBoxesSSD::decode(Tensor2D<float> loc) {
  std::vector<SSDBox> boxes;
  // Every prior has its row in the layer; a model with a smaller layer would be read past its end.
  if (loc.data == nullptr || loc.rows < SSD_PRIOR_COUNT || loc.cols < 4) {
    KAV_LOG("QK Debug: DecodeBoxesSSD::decode: location layer of %d x %d values, expected %d rows of 4", loc.rows,
            loc.cols, SSD_PRIOR_COUNT);
    return boxes;
  }
  const float(&priors)[SSD_PRIOR_COUNT][4] = prior_boxes();
  boxes.resize(SSD_PRIOR_COUNT);
  const float center_variance = 0.1f;
  const float size_variance = 0.2f;
  for (int i = 0; i < SSD_PRIOR_COUNT; ++i) {
    const float cx = priors[i][0];
    const float cy = priors[i][1];
    const float w = priors[i][2];
    const float h = priors[i][3];
    // Stepping by loc.cols lets a layer have more than four columns; the extra values are skipped.
    const float* l = loc.data + static_cast<long>(i) * loc.cols;

    // Offsets are relative to the prior's size: cx 0.5, w 0.2 and l[0] = 1 give ccx 0.52. With
    // l[2] = 0 the width stays 0.2, so x runs from 0.42 to 0.62.
    const float ccx = cx + (l[0] * center_variance) * w;
    const float ccy = cy + (center_variance * l[1]) * h;
    const float bw = w * expf(size_variance * l[2]);
    const float bh = h * expf(size_variance * l[3]);
    const float x1 = static_cast<float>(static_cast<double>(ccx) - static_cast<double>(bw) * 0.5);
    const float y1 = static_cast<float>(static_cast<double>(ccy) - static_cast<double>(bh) * 0.5);
    boxes[i] = {x1, y1, bw + x1, bh + y1};
  }
  return boxes;
}
