/*
 * Generates the detector's prior boxes and keeps them in one shared table. For each layer it works
 * out the box sizes once, then places every size at every cell centre, so a row's index follows
 * from layer, map row, map column and size, in that nesting. The corner rows are then turned into
 * centre form, which is what prior_boxes() hands out.
 */
#include "net/ssd_priors.h"

#include <cmath>

namespace {

// One feature map of the SSD model, sizes in pixels of its 256 x 256 input.
struct PriorLayer {
  int map_size;
  float min_size;
  float max_size;  // 0: the map has no max-size box
  bool ratio_3;    // aspect ratios 2 and 3, otherwise 2 only
};

// The model's layers in output order: the two 32 x 32 maps first, min size 30 before 20.
constexpr PriorLayer kLayers[] = {
    {32, 30.0f, 0.0f, false},  {32, 20.0f, 0.0f, false},  {16, 52.5f, 75.0f, true},  {8, 75.0f, 112.5f, true},
    {4, 112.5f, 155.0f, true}, {2, 155.0f, 210.0f, true}, {1, 210.0f, 256.0f, true},
};

constexpr double kInputSize = 256.0;

}  // namespace

void build_ssd_prior_corners(float rows[][4]) {
  int n = 0;
  for (const PriorLayer& layer : kLayers) {
    // Pixels between neighbouring cell centres; every map size divides 256 exactly, so 32 cells
    // give 8 and 16 give 16.
    const float step = static_cast<float>(256 / layer.map_size);
    // The ratios are taken as single-precision values, so 1/3 is float(1/3).
    const float ratios[4] = {2.0f, 0.5f, 3.0f, static_cast<float>(1.0 / 3.0)};
    const int ratio_count = layer.ratio_3 ? 4 : 2;

    // Six is the largest case: the min-size square, the max-size square and four ratios. With
    // three sizes on the 32 x 32 maps and six elsewhere, the rows add up to 6144 + 1536 + 384 + 96
    // + 24 + 6 = 8190.
    float sizes[6][2];
    int size_count = 0;
    sizes[size_count][0] = layer.min_size;
    sizes[size_count][1] = layer.min_size;
    ++size_count;
    if (layer.max_size > 0.0f) {
      const float s = static_cast<float>(std::sqrt(static_cast<double>(layer.min_size) * layer.max_size));
      sizes[size_count][0] = s;
      sizes[size_count][1] = s;
      ++size_count;
    }
    for (int k = 0; k < ratio_count; ++k) {
      const double root = std::sqrt(static_cast<double>(ratios[k]));
      // Multiplying and dividing by the same root keeps the area: min size 30 at ratio 2 gives
      // about 42.4 x 21.2.
      sizes[size_count][0] = static_cast<float>(static_cast<double>(layer.min_size) * root);
      sizes[size_count][1] = static_cast<float>(static_cast<double>(layer.min_size) / root);
      ++size_count;
    }

    for (int i = 0; i < layer.map_size; ++i) {
      for (int j = 0; j < layer.map_size; ++j) {
        const float cx = static_cast<float>(j + 0.5) * step;
        const float cy = static_cast<float>(i + 0.5) * step;
        for (int k = 0; k < size_count; ++k) {
          const double half_w = static_cast<double>(sizes[k][0]) / 2.0;
          const double half_h = static_cast<double>(sizes[k][1]) / 2.0;
          // The first box is centred at 4 with half width 15, so its xmin is -11 / 256, outside
          // the image.
          rows[n][0] = static_cast<float>((static_cast<double>(cx) - half_w) / kInputSize);
          rows[n][1] = static_cast<float>((static_cast<double>(cy) - half_h) / kInputSize);
          rows[n][2] = static_cast<float>((static_cast<double>(cx) + half_w) / kInputSize);
          rows[n][3] = static_cast<float>((static_cast<double>(cy) + half_h) / kInputSize);
          ++n;
        }
      }
    }
  }
}

std::vector<std::vector<float>> mean_center_prior_data(float rows[][4]) {
  std::vector<std::vector<float>> out;
  out.reserve(SSD_PRIOR_COUNT);
  for (int i = 0; i < SSD_PRIOR_COUNT; ++i) {
    const float xmin = rows[i][0];
    const float ymin = rows[i][1];
    const float xmax = rows[i][2];
    const float ymax = rows[i][3];
    const float sx = xmin + xmax;
    const float sy = ymin + ymax;
    out.push_back({sx * 0.5f, sy * 0.5f, xmax - xmin, ymax - ymin});
  }
  return out;
}

namespace {

struct PriorTable {
  float rows[SSD_PRIOR_COUNT][4];
};

PriorTable* build_table() {
  // Static storage keeps these large arrays off the stack and lets the returned pointer outlive
  // the call.
  static float corners[SSD_PRIOR_COUNT][4];
  build_ssd_prior_corners(corners);
  const std::vector<std::vector<float>> centre = mean_center_prior_data(corners);
  static PriorTable table;
  for (int i = 0; i < SSD_PRIOR_COUNT; ++i) {
    for (int k = 0; k < 4; ++k) table.rows[i][k] = centre[i][k];
  }
  return &table;
}

}  // namespace

const float (&prior_boxes())[SSD_PRIOR_COUNT][4] {
  // Built on first use; a function-local static is initialised once even with concurrent callers.
  static const PriorTable* table = build_table();
  return table->rows;
}
