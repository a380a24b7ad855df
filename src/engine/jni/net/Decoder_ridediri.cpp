#include "net/Decoder_ridediri.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <utility>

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
// suppress only if m - M > -1 exactly, which needs x1j < x2i + 1 and x1j > x1i - 1 - (widest x2 - x1),
// and likewise in y for the height term. Finite coordinates keep every one of those bounds meaningful.
bool sweep_applies(const std::vector<BoxInfo>& boxes, float threshold) {
  if (!(threshold > 0.0f)) return false;
  for (const BoxInfo& b : boxes) {
    if (!std::isfinite(b.x1) || !std::isfinite(b.y1) || !std::isfinite(b.x2) || !std::isfinite(b.y2)) return false;
  }
  return true;
}

// Boxes of one class of widths and heights: split into columns of nearby x1 (consecutive in x1
// order), each column sorted by y1, so that a window in both x and y is a few binary searches.
struct SizeClass {
  double reach_x = 0.0;  // the widest x2 - x1 among the boxes
  double reach_y = 0.0;  // the tallest y2 - y1
  double least_x = 0.0;  // the narrowest x2 - x1
  double least_y = 0.0;  // the shortest y2 - y1
  std::vector<uint32_t> index;
  std::vector<float> x1;
  std::vector<float> y1;
  // Column c holds entries [column_begin[c], column_begin[c + 1]).
  std::vector<size_t> column_begin;
  std::vector<float> column_min_x1;
  std::vector<float> column_max_x1;
  // The next entry at or after each one still waiting for its turn (neither removed nor already a
  // kept box), with a last entry past the end; a box is taken out once it is one or the other, so a
  // window walks only the boxes that can still be removed.
  std::vector<uint32_t> next;

  size_t waiting_from(size_t k) {
    while (next[k] != k) {
      next[k] = next[next[k]];
      k = next[k];
    }
    return k;
  }
  void take_out(size_t k) { next[k] = static_cast<uint32_t>(k + 1); }
};

int size_class(double extent) {
  constexpr int kClasses = 132;
  return extent > 1.0 ? std::min(1 + std::ilogb(extent), kClasses - 1) : 0;
}

// One reach for all boxes would let a single wide (or tall) box widen every box's window; classes
// of widths and of heights within a factor of two keep each window close to the boxes that can
// really meet it.
// A finite float's bits, turned so that unsigned order is the float order (-0 just below +0).
uint64_t ordered_bits(float v) {
  uint32_t b;
  std::memcpy(&b, &v, sizeof b);
  return (b & 0x80000000u) != 0 ? ~b : (b | 0x80000000u);
}

std::vector<SizeClass> size_classes(const std::vector<BoxInfo>& boxes) {
  const size_t n = boxes.size();
  // Sorting plain integers keeps the sort cheap: (class, x1) above the box's index.
  std::vector<std::pair<uint64_t, uint32_t>> order(n);
  for (size_t k = 0; k < n; ++k) {
    const double w = static_cast<double>(boxes[k].x2) - static_cast<double>(boxes[k].x1);
    const double h = static_cast<double>(boxes[k].y2) - static_cast<double>(boxes[k].y1);
    const uint64_t key = static_cast<uint64_t>(size_class(w) * 256 + size_class(h));
    order[k] = {key << 32 | ordered_bits(boxes[k].x1), static_cast<uint32_t>(k)};
  }
  // Which later boxes a kept box removes does not depend on the order they are looked at in, so
  // any order of equal keys will do.
  std::sort(
      order.begin(), order.end(),
      [](const std::pair<uint64_t, uint32_t>& a, const std::pair<uint64_t, uint32_t>& b) { return a.first < b.first; });
  std::vector<SizeClass> classes;
  std::vector<uint64_t> column;
  for (size_t first = 0; first < n;) {
    size_t last = first;
    while (last < n && (order[last].first >> 32) == (order[first].first >> 32)) ++last;
    SizeClass sc;
    const BoxInfo& f = boxes[order[first].second];
    sc.least_x = static_cast<double>(f.x2) - static_cast<double>(f.x1);
    sc.least_y = static_cast<double>(f.y2) - static_cast<double>(f.y1);
    for (size_t k = first; k < last; ++k) {
      const BoxInfo& b = boxes[order[k].second];
      const double w = static_cast<double>(b.x2) - static_cast<double>(b.x1);
      const double h = static_cast<double>(b.y2) - static_cast<double>(b.y1);
      sc.least_x = std::min(sc.least_x, w);
      sc.least_y = std::min(sc.least_y, h);
      sc.reach_x = std::max(sc.reach_x, w);
      sc.reach_y = std::max(sc.reach_y, h);
    }
    // A column as wide as the widest box: a window then spans the query's width in columns plus
    // about two, however the boxes are spread.
    const double column_width = sc.reach_x + 1.0;
    const size_t m = last - first;
    sc.index.resize(m);
    sc.x1.resize(m);
    sc.y1.resize(m);
    for (size_t c = 0; c < m;) {
      const float start = boxes[order[first + c].second].x1;
      size_t end = c;
      while (end < m && static_cast<double>(boxes[order[first + end].second].x1) - start <= column_width) ++end;
      sc.column_begin.push_back(c);
      sc.column_min_x1.push_back(start);
      sc.column_max_x1.push_back(boxes[order[first + end - 1].second].x1);
      // (y1, index) as one integer, sorted.
      column.clear();
      for (size_t k = c; k < end; ++k) {
        const uint32_t j = order[first + k].second;
        column.push_back(ordered_bits(boxes[j].y1) << 32 | j);
      }
      std::sort(column.begin(), column.end());
      for (size_t k = c; k < end; ++k) {
        const uint32_t j = static_cast<uint32_t>(column[k - c]);
        sc.index[k] = j;
        sc.x1[k] = boxes[j].x1;
        sc.y1[k] = boxes[j].y1;
      }
      c = end;
    }
    sc.column_begin.push_back(m);
    sc.next.resize(m + 1);
    for (size_t k = 0; k <= m; ++k) sc.next[k] = static_cast<uint32_t>(k);
    classes.push_back(std::move(sc));
    first = last;
  }
  return classes;
}

// The bounds are sums of values below 2^129 in double precision; a margin of 2^-30 of their size
// dwarfs the few rounding errors, so no box the exact bounds admit falls outside.
double bound_margin(double near_side, double far_side, double reach) {
  return (std::fabs(near_side) + std::fabs(far_side) + reach + 1.0) * 0x1p-30;
}

size_t first_at_least(const float* begin, const float* end, double bound) {
  return static_cast<size_t>(std::lower_bound(begin, end, bound, [](float v, double b) { return v < b; }) - begin);
}

// How much of a box's own extent (x2 - x1 + 1, or y2 - y1 + 1) the overlap of a pair must span, at
// least, for the pair to reach the threshold; 0 where no such share is known.
//
// Why: let every box have x2 >= x1, y2 >= y1 and a finite area, and let u = 2^-24. A box's width
// term Wa = fl(fl(x2 - x1) + 1) is then at least 1 and at most Wa' for any box it is compared with
// (the pair's width term W = max(0, fl(fl(m - M) + 1)) has m - M <= x2a - x1a, and rounding is
// monotone), so W <= Wa, H <= Ha, the intersection I = fl(W * H) <= fl(Wa * Ha) = Aa, and likewise
// for b. The union fl(fl(Aa + Ab) - I) is then at least max(Aa, Ab)(1 - 3u) > 0, and an overlap
// rounding to t or more needs I >= t(1 - 5u) max(Aa, Ab). With I <= W * H (1 + u), H <= Ha and
// Aa >= Wa * Ha (1 - u) that gives W >= t(1 - 7u) Wa, and the same with Wb. W > 0 needs m - M > -1,
// so |m - M| <= wa = x2a - x1a + 1, and fl(fl(d) + 1) <= (d + 1 + |d| u)(1 + u) turns W >= t(1 - 7u) Wa
// into (m - M + 1) >= (t(1 - 10u) - u) wa in exact arithmetic (Wa >= wa (1 - u)^2): the share
// returned here is smaller still. The same holds for b's extent and for heights.
double overlap_share(const std::vector<BoxInfo>& boxes, const std::vector<float>& area, float threshold) {
  if (!std::isfinite(threshold)) return 0.0;
  for (size_t k = 0; k < boxes.size(); ++k) {
    if (!(boxes[k].x2 >= boxes[k].x1) || !(boxes[k].y2 >= boxes[k].y1) || !std::isfinite(area[k])) return 0.0;
  }
  return std::max(0.0, static_cast<double>(threshold) * (1.0 - 0x1p-16) - 0x1p-16);
}

void suppress_by_sweep(const std::vector<BoxInfo>& boxes, const std::vector<float>& area, float threshold,
                       std::vector<char>& removed) {
  const size_t n = boxes.size();
  const double share = overlap_share(boxes, area, threshold);
  std::vector<SizeClass> classes = size_classes(boxes);
  // Where each box sits: its class and its entry there.
  std::vector<uint32_t> class_of(n);
  std::vector<uint32_t> entry_of(n);
  for (size_t c = 0; c < classes.size(); ++c) {
    for (size_t k = 0; k < classes[c].index.size(); ++k) {
      class_of[classes[c].index[k]] = static_cast<uint32_t>(c);
      entry_of[classes[c].index[k]] = static_cast<uint32_t>(k);
    }
  }
  for (size_t i = 0; i < n; ++i) {
    if (removed[i]) continue;
    // Every box still in the classes comes after i in score order from here on.
    classes[class_of[i]].take_out(entry_of[i]);
    const BoxInfo& a = boxes[i];
    const double x1 = a.x1;
    const double x2 = a.x2;
    const double y1 = a.y1;
    const double y2 = a.y2;
    // The overlap m - M + 1 of a pair that can suppress spans at least need_x (see overlap_share),
    // and never more than either box's own extent.
    const double need_x = share * (x2 - x1 + 1.0);
    const double need_y = share * (y2 - y1 + 1.0);
    for (SizeClass& sc : classes) {
      const double mx = bound_margin(x1, x2, sc.reach_x);
      const double my = bound_margin(y1, y2, sc.reach_y);
      if (share > 0.0) {
        // b's extent lies between need and a's extent / share.
        if (sc.reach_x + 1.0 < need_x - mx || sc.reach_y + 1.0 < need_y - my) continue;
        if ((sc.least_x + 1.0) * share > x2 - x1 + 1.0 + mx || (sc.least_y + 1.0) * share > y2 - y1 + 1.0 + my) {
          continue;
        }
      }
      // A box b can meet a only where x1b <= x2a + 1 - need and x2b >= x1a - 1 + need (so
      // x1b >= x1a - 1 + need - reach), and the same in y (see sweep_applies and overlap_share).
      const double lo_x = x1 - 1.0 + need_x - sc.reach_x - mx;
      const double hi_x = x2 + 1.0 - need_x + mx;
      const double lo_y = y1 - 1.0 + need_y - sc.reach_y - my;
      const double hi_y = y2 + 1.0 - need_y + my;
      const size_t columns = sc.column_min_x1.size();
      for (size_t c = first_at_least(sc.column_max_x1.data(), sc.column_max_x1.data() + columns, lo_x);
           c < columns && static_cast<double>(sc.column_min_x1[c]) <= hi_x; ++c) {
        const size_t begin = sc.column_begin[c];
        const size_t end = sc.column_begin[c + 1];
        for (size_t k = sc.waiting_from(begin + first_at_least(sc.y1.data() + begin, sc.y1.data() + end, lo_y));
             k < end && static_cast<double>(sc.y1[k]) <= hi_y; k = sc.waiting_from(k + 1)) {
          const double bx1 = sc.x1[k];
          if (bx1 < lo_x || bx1 > hi_x) continue;
          const uint32_t j = sc.index[k];
          const BoxInfo& b = boxes[j];
          // Rounding is monotone, so an exact difference above -1 is never computed below it: these
          // tests only drop pairs whose exact gap already rules out any overlap.
          if (static_cast<double>(b.x2) - x1 < -1.0 + need_x - mx ||
              static_cast<double>(b.y2) - y1 < -1.0 + need_y - my) {
            continue;
          }
          if (pair_overlap(a, b, area[i], area[j]) >= threshold) {
            removed[j] = 1;
            sc.take_out(k);
          }
        }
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
