#include "net/Decoder_ridediri.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "net/softmax_terms.h"
#include "utils/kav_log.h"

float fast_exp(float v) {
  const double x = (static_cast<double>(v) * 1.4426950409 + 126.93490600585938) * 8388608.0;
  // The largest finite float: a pattern past it would be an infinity, a NaN or, from the sign bit
  // on, a negative number, which turns a confident "nothing here" into a certain detection.
  constexpr uint32_t kLargestFinite = 0x7F7FFFFFu;
  uint32_t bits;
  // Out-of-range values saturate rather than wrap (a NaN counts as below range).
  if (!(x >= 0.0)) {
    bits = 0;
  } else if (x > static_cast<double>(kLargestFinite)) {
    bits = kLargestFinite;
  } else {
    bits = static_cast<uint32_t>(x);
  }
  float out;
  std::memcpy(&out, &bits, sizeof out);
  return out;
}

float fast_sigmoid(float v) { return 1.0f / (fast_exp(-v) + 1.0f); }

RidedIriDecoder::RidedIriDecoder() { KAV_LOG("QK Debug:  RidedIriDecoder::RidedIriDecoder "); }

RidedIriDecoder::~RidedIriDecoder() = default;

void RidedIriDecoder::setdetectorparams(std::vector<int> input_size, int num_class_, std::vector<std::string>& labels_,
                                        float score_threshold_, float nms_threshold_) {
  input_width = input_size.size() > 0 ? input_size[0] : 0;
  input_height = input_size.size() > 1 ? input_size[1] : 0;
  num_class = num_class_;
  labels = labels_;
  score_threshold = score_threshold_;
  nms_threshold = nms_threshold_;
  generate_grid_center_priors();
}

void RidedIriDecoder::generate_grid_center_priors() {
  center_priors.clear();
  for (const int stride : strides) {
    if (stride <= 0) continue;
    const int rows = static_cast<int>(std::ceil(static_cast<float>(input_width) / static_cast<float>(stride)));
    const int cols = static_cast<int>(std::ceil(static_cast<float>(input_height) / static_cast<float>(stride)));
    for (int y = 0; y < rows; ++y) {
      for (int x = 0; x < cols; ++x) center_priors.push_back({x, y, stride});
    }
  }
}

std::vector<std::vector<float>> RidedIriDecoder::decode(Tensor2D<float>& feats) {
  std::vector<std::vector<BoxInfo>> results(num_class > 0 ? num_class : 0);
  decode_infer(feats, center_priors, score_threshold, results);

  std::vector<std::vector<float>> dets;
  const float w = static_cast<float>(input_width);
  const float h = static_cast<float>(input_height);
  for (int c = 0; c < num_class; ++c) {
    nms(results[c], nms_threshold);
    for (const BoxInfo& b : results[c]) {
      dets.push_back({b.x1 / w, b.y1 / h, b.x2 / w, b.y2 / h, b.score, static_cast<float>(b.label)});
    }
  }
  return dets;
}

void RidedIriDecoder::decode_infer(Tensor2D<float>& feats, std::vector<CenterPrior>& priors, float threshold,
                                   std::vector<std::vector<BoxInfo>>& results) {
  const int num_points = static_cast<int>(priors.size());
  KAV_LOG("QK Debug:  RidedIriDecoder::decode_infer num_points = [%d]", num_points);

  const int bins = max_distance_bin + 1;
  const int needed_cols = num_class + 4 * bins;
  // A row per centre prior, each with the class scores and the four distributions: anything smaller
  // would be read past the layer's end.
  if (num_points > 0 && num_class > 0 &&
      (feats.data == nullptr || feats.rows < num_points || feats.cols < needed_cols)) {
    KAV_LOG("QK Debug:  RidedIriDecoder::decode_infer layer of %d x %d values, expected %d rows of at least %d",
            feats.rows, feats.cols, num_points, needed_cols);
    return;
  }
  if (static_cast<int>(results.size()) < num_class) results.resize(num_class);

  for (int i = 0; num_class > 0 && i < num_points; ++i) {
    const float* row = feats.data + static_cast<long>(i) * feats.cols;
    float score = -10000.0f;
    int label = 0;
    for (int k = 0; k < num_class; ++k) {
      if (row[k] > score) {
        score = row[k];
        label = k;
      }
    }
    const float s = fast_sigmoid(score);
    if (s > threshold && s <= 1.0f) {
      const CenterPrior& p = priors[i];
      results[label].push_back(disPred2Bbox(row + num_class, label, s, p.x, p.y, p.stride));
    }
  }

  KAV_LOG("QK Debug:  RidedIriDecoder::decode_infer end resultssize=[%d]", static_cast<int>(results.size()));
}

BoxInfo RidedIriDecoder::disPred2Bbox(const float* dfl_det, int label, float score, int x, int y, int stride) {
  const float cx = static_cast<float>(x * stride);
  const float cy = static_cast<float>(y * stride);
  // The layer layout fixes eight bins; the scratch bounds what a changed bin count may use.
  constexpr int kMaxBins = 32;
  const int bins = std::min(std::max(max_distance_bin + 1, 1), kMaxBins);
  float side[4];
  float e[kMaxBins];
  for (int k = 0; k < 4; ++k) {
    const float* d = dfl_det + k * bins;
    const float sum = softmax_terms(d, e, bins, d[0], fast_exp);
    const double denom = static_cast<double>(sum) + 1e-8;
    float distance = 0.0f;
    for (int j = 0; j < bins; ++j) {
      const float p = static_cast<float>(static_cast<double>(e[j]) / denom);
      distance += p * static_cast<float>(j);
    }
    side[k] = distance * static_cast<float>(stride);
  }
  BoxInfo box;
  box.x1 = std::max(cx - side[0], 0.0f);
  box.y1 = std::max(cy - side[1], 0.0f);
  box.x2 = std::min(cx + side[2], static_cast<float>(input_width));
  box.y2 = std::min(cy + side[3], static_cast<float>(input_height));
  box.score = score;
  box.label = label;
  return box;
}

namespace {

// The one overlap formula both suppression walks use, so that they agree to the bit.
inline float pair_overlap(const BoxInfo& a, const BoxInfo& b, float area_a, float area_b) {
  const float w = std::max(0.0f, std::min(a.x2, b.x2) - std::max(a.x1, b.x1) + 1.0f);
  const float h = std::max(0.0f, std::min(a.y2, b.y2) - std::max(a.y1, b.y1) + 1.0f);
  const float inter = w * h;
  const float union_area = area_a + area_b - inter;
  return static_cast<float>(static_cast<double>(inter) / (static_cast<double>(union_area) + 1e-8));
}

void sort_by_score(std::vector<BoxInfo>& boxes) {
  // Equal scores may come in any order; a stable sort keeps the result the same on every platform.
  std::stable_sort(boxes.begin(), boxes.end(), [](const BoxInfo& a, const BoxInfo& b) { return a.score > b.score; });
}

std::vector<float> box_areas(const std::vector<BoxInfo>& boxes) {
  std::vector<float> area(boxes.size());
  for (size_t i = 0; i < boxes.size(); ++i) {
    area[i] = (boxes[i].x2 - boxes[i].x1 + 1.0f) * (boxes[i].y2 - boxes[i].y1 + 1.0f);
  }
  return area;
}

void suppress_all_pairs(const std::vector<BoxInfo>& boxes, const std::vector<float>& area, float threshold,
                        std::vector<char>& removed) {
  const size_t n = boxes.size();
  for (size_t i = 0; i < n; ++i) {
    if (removed[i]) continue;
    for (size_t j = i + 1; j < n; ++j) {
      if (removed[j]) continue;
      if (pair_overlap(boxes[i], boxes[j], area[i], area[j]) >= threshold) removed[j] = 1;
    }
  }
}

// Why skipping x-disjoint pairs is safe: the width term is max(0, fl(fl(m - M) + 1)) with
// m = min(x2), M = max(x1). Rounding is monotone and -1 is exact, so whenever m - M <= -1 in exact
// arithmetic that term is 0, the intersection is 0 (or NaN against an infinite height) and the
// overlap is +-0 or NaN, neither of which reaches a positive threshold. A pair can therefore
// suppress only if m - M > -1 exactly, which needs x1j < x2i + 1 and x1j > x1i - 1 - (widest x2 - x1).
// Finite coordinates keep every one of those bounds meaningful.
bool sweep_applies(const std::vector<BoxInfo>& boxes, float threshold) {
  if (!(threshold > 0.0f)) return false;
  for (const BoxInfo& b : boxes) {
    if (!std::isfinite(b.x1) || !std::isfinite(b.y1) || !std::isfinite(b.x2) || !std::isfinite(b.y2)) return false;
  }
  return true;
}

// Boxes of one width class, sorted by x1, and the widest x2 - x1 among them.
struct WidthClass {
  std::vector<float> x1;
  std::vector<uint32_t> index;
  double reach = 0.0;
};

void suppress_by_sweep(const std::vector<BoxInfo>& boxes, const std::vector<float>& area, float threshold,
                       std::vector<char>& removed) {
  const size_t n = boxes.size();
  // One reach for all boxes would let a single wide box widen every box's window; classes of widths
  // within a factor of two keep each window close to the boxes that can really meet it.
  constexpr int kClasses = 132;
  std::vector<WidthClass> classes(kClasses);
  for (size_t k = 0; k < n; ++k) {
    const double w = static_cast<double>(boxes[k].x2) - static_cast<double>(boxes[k].x1);
    const int c = w > 1.0 ? std::min(1 + std::ilogb(w), kClasses - 1) : 0;
    classes[c].index.push_back(static_cast<uint32_t>(k));
    classes[c].reach = std::max(classes[c].reach, w);
  }
  std::vector<WidthClass*> used;
  for (WidthClass& wc : classes) {
    if (wc.index.empty()) continue;
    // Which later boxes a kept box removes does not depend on the order they are looked at in, so
    // any order of equal x1 will do.
    std::sort(wc.index.begin(), wc.index.end(), [&](uint32_t a, uint32_t b) { return boxes[a].x1 < boxes[b].x1; });
    wc.x1.resize(wc.index.size());
    for (size_t k = 0; k < wc.index.size(); ++k) wc.x1[k] = boxes[wc.index[k]].x1;
    used.push_back(&wc);
  }
  for (size_t i = 0; i < n; ++i) {
    if (removed[i]) continue;
    const BoxInfo& a = boxes[i];
    const double x1 = a.x1;
    const double x2 = a.x2;
    const double y1 = a.y1;
    const double y2 = a.y2;
    for (const WidthClass* wc : used) {
      // The bounds are sums of values below 2^129 in double precision; a margin of 2^-30 of their
      // size dwarfs the few rounding errors, so no box the exact bounds admit falls outside.
      const double margin = (std::fabs(x1) + std::fabs(x2) + wc->reach + 1.0) * 0x1p-30;
      const double lo = x1 - 1.0 - wc->reach - margin;
      const double hi = x2 + 1.0 + margin;
      const size_t m = wc->x1.size();
      size_t k = static_cast<size_t>(
          std::lower_bound(wc->x1.begin(), wc->x1.end(), lo, [](float v, double bound) { return v < bound; }) -
          wc->x1.begin());
      for (; k < m && static_cast<double>(wc->x1[k]) <= hi; ++k) {
        const uint32_t j = wc->index[k];
        if (j <= i || removed[j]) continue;
        const BoxInfo& b = boxes[j];
        // Rounding is monotone, so an exact difference above -1 is never computed below it: these
        // tests only drop pairs whose exact gap already rules out any overlap (the x ones as above,
        // the y ones by the same reasoning for the height term).
        if (static_cast<double>(b.x2) - x1 < -1.0 || static_cast<double>(b.y2) - y1 < -1.0 ||
            y2 - static_cast<double>(b.y1) < -1.0) {
          continue;
        }
        if (pair_overlap(a, b, area[i], area[j]) >= threshold) removed[j] = 1;
      }
    }
  }
}

// Removing a box only ever shifts later ones up, so marking and compacting once at the end keeps
// exactly the boxes the remove-as-you-go walk would keep, without moving the tail each time.
void keep_unremoved(std::vector<BoxInfo>& boxes, const std::vector<char>& removed) {
  size_t out = 0;
  for (size_t i = 0; i < boxes.size(); ++i) {
    if (!removed[i]) boxes[out++] = boxes[i];
  }
  boxes.resize(out);
}

}  // namespace

void RidedIriDecoder::nms(std::vector<BoxInfo>& boxes, float threshold) {
  sort_by_score(boxes);
  const std::vector<float> area = box_areas(boxes);
  std::vector<char> removed(boxes.size(), 0);
  if (sweep_applies(boxes, threshold)) {
    suppress_by_sweep(boxes, area, threshold, removed);
  } else {
    suppress_all_pairs(boxes, area, threshold, removed);
  }
  keep_unremoved(boxes, removed);
}

void RidedIriDecoder::nms_all_pairs(std::vector<BoxInfo>& boxes, float threshold) {
  sort_by_score(boxes);
  const std::vector<float> area = box_areas(boxes);
  std::vector<char> removed(boxes.size(), 0);
  suppress_all_pairs(boxes, area, threshold, removed);
  keep_unremoved(boxes, removed);
}
