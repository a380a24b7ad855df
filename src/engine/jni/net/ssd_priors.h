#pragma once

#include <vector>

// The fixed prior boxes of the SSD detector model: 8190 rows, built once from the model's
// seven feature-map layouts.
constexpr int SSD_PRIOR_COUNT = 8190;

// Fills rows[0 .. SSD_PRIOR_COUNT) with the priors in corner form (xmin, ymin, xmax, ymax),
// normalised to the 256 x 256 network input. Boxes are not clipped to 0..1.
void build_ssd_prior_corners(float rows[][4]);

// Corner rows to centre form (cx, cy, w, h); reads SSD_PRIOR_COUNT rows.
std::vector<std::vector<float>> mean_center_prior_data(float rows[][4]);

// The prior table in centre form (cx, cy, w, h), row after row; built on first use, then shared.
const float (&prior_boxes())[SSD_PRIOR_COUNT][4];
