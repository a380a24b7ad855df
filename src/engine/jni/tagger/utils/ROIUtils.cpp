/*
 * Thins a list of boxes by size, containment and position, and ranks what is left so that a caller
 * can keep the best few. No state survives a call. Both rankings are costs passed to
 * sort_entities, where the lowest comes first. The ranking that has the frame also measures its
 * grey-level contrast on a coarse grid, which sets how harshly boxes away from the centre are
 * judged. Sizes and overlaps worked out here count both edge pixels.
 */
#include "tagger/utils/ROIUtils.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <numeric>

#include <opencv2/imgproc.hpp>

#include "image/region_resizer.h"

namespace {

// Both edges belong to the box: left 0 and right 9 give a width of 10.
int box_width(const Rectangle& r) { return r.right - r.left + 1; }
int box_height(const Rectangle& r) { return r.bottom - r.top + 1; }

// A frame's (or box's) pixel count, which for large sides does not fit in an int.
float area_of(int width, int height) { return static_cast<float>(static_cast<std::int64_t>(width) * height); }

// Integer division that yields 0 for a zero divisor, so a degenerate frame cannot trap.
int div_or_zero(int num, int den) { return den == 0 ? 0 : num / den; }

// Parallel lists: ranks[i] belongs to entities[i]. Push to both together, since sort_entities
// returns nothing when the lengths differ.
struct Ranked {
  std::vector<Entity> entities;
  std::vector<float> ranks;
};

}  // namespace

float ROIUtils::get_overlap_between_boxes(Rectangle a, Rectangle b) {
  const float l = std::max(static_cast<float>(a.left), static_cast<float>(b.left));
  const float t = std::max(static_cast<float>(a.top), static_cast<float>(b.top));
  const float r = std::min(static_cast<float>(a.right), static_cast<float>(b.right));
  const float btm = std::min(static_cast<float>(a.bottom), static_cast<float>(b.bottom));
  // Also covers an inverted b, so the denominator below is at least 1.
  if (r < l || btm < t) return 0.0f;
  // With a spanning 0 to 9 and b spanning 5 to 14 on both axes, the shared part is 5 x 5 = 25 of
  // b's 100 pixels, giving 0.25.
  const float inter = (r - l + 1.0f) * (btm - t + 1.0f);
  const float b_area = (static_cast<float>(b.right) - static_cast<float>(b.left) + 1.0f) *
                       (static_cast<float>(b.bottom) - static_cast<float>(b.top) + 1.0f);
  return inter / b_area;
}

bool ROIUtils::isCentered(Rectangle box, int width, int height, float area_ratio) {
  // The ratio is one of areas, so each side scales by its square root. For 0.25 and a width of
  // 400, r is 0.5 and the centred rectangle runs from 100 to 300.
  const float r = std::sqrt(area_ratio);
  const float lo_w = (1.0f - r) * static_cast<float>(width);
  const float lo_h = (1.0f - r) * static_cast<float>(height);
  const float hi_w = (1.0f + r) * static_cast<float>(width);
  const float hi_h = (1.0f + r) * static_cast<float>(height);
  const Rectangle centre(
      static_cast<int>(static_cast<double>(lo_w) * 0.5), static_cast<int>(static_cast<double>(lo_h) * 0.5),
      static_cast<int>(static_cast<double>(hi_w) * 0.5), static_cast<int>(static_cast<double>(hi_h) * 0.5));
  return centre.contains(box.getCenterX(), box.getCenterY());
}

std::vector<Entity> ROIUtils::remove_smaller_boxes(std::vector<Entity> rois, int width, int height, float area_ratio,
                                                   int mode) {
  const float elongated_ratio = mode == 1 ? 0.05f : 0.02f;
  const float frame_area = area_of(width, height);
  std::vector<Entity> kept;
  for (const Entity& roi : rois) {
    const int bw = box_width(roi.box);
    const int bh = box_height(roi.box);
    const float aspect = static_cast<float>(bw) / static_cast<float>(bh);
    const float share = area_of(bw, bh) / frame_area;
    // In a 1000 x 1000 frame a 100 x 300 box has aspect 0.33 and share 0.03, so it is dropped in
    // mode 1 (limit 0.05) but kept in other modes (limit 0.02), whatever area_ratio is.
    const float limit = (aspect > 2.0f || aspect < 0.5f) ? elongated_ratio : area_ratio;
    if (share > limit) kept.push_back(roi);
  }
  return kept;
}

std::vector<Entity> ROIUtils::remove_bigger_boxes(std::vector<Entity> rois, int width, int height) {
  std::vector<Entity> result;
  std::vector<Entity> candidates;
  Entity big;
  big.box = Rectangle(-1, -1, -1, -1);
  bool big_seen = false;
  const float frame_area = area_of(width, height);
  for (const Entity& roi : rois) {
    // Tested before the size, so a person filling the frame is kept too. Persons never become
    // candidates, so they cannot cause another box to be dropped for containing them.
    if (roi.object_label == "person") {
      result.push_back(roi);
      continue;
    }
    const float share = roi.box.Area() / frame_area;
    if (static_cast<double>(share) >= 0.8) {
      // A later frame-filling box replaces an earlier one, so at most one is held as the fallback.
      big = roi;
      big_seen = true;
    } else {
      candidates.push_back(roi);
    }
  }
  std::vector<bool> removed(candidates.size(), false);
  for (std::size_t i = 0; i < candidates.size(); ++i) {
    int contained = 0;
    for (std::size_t j = 0; j < candidates.size(); ++j) {
      // A dropped box no longer counts against others. Of two identical boxes the first is dropped
      // for containing the second, and the second then stays; without this check both would go.
      if (j == i || removed[j]) continue;
      // The overlap is the share of box j inside box i, so it is the containing box i that goes
      // and the contained one that may stay.
      if (get_overlap_between_boxes(candidates[i].box, candidates[j].box) >= 0.5f) ++contained;
    }
    if (contained >= 1) {
      removed[i] = true;
    } else {
      result.push_back(candidates[i]);
    }
  }
  // At least one candidate always outlives the loop, so the fallback is used only when there were
  // neither persons nor candidates.
  if (result.empty() && big_seen) result.push_back(big);
  return result;
}

std::vector<Entity> ROIUtils::sort_entities(std::vector<Entity> entities, std::vector<float> scores) {
  if (entities.size() != scores.size()) return {};
  std::vector<std::size_t> order(entities.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  // The order of equal scores is free; a merge sort keeps it deterministic and stays within bounds
  // even if a NaN rank breaks the ordering.
  std::stable_sort(order.begin(), order.end(),
                   [&scores](std::size_t a, std::size_t b) { return scores[a] < scores[b]; });
  std::vector<Entity> sorted;
  sorted.reserve(order.size());
  for (std::size_t idx : order) sorted.push_back(entities[idx]);
  return sorted;
}

std::vector<Entity> ROIUtils::get_top_boxes(std::vector<Entity>& rois, int width, int height, int max_boxes) {
  // A negative max_boxes turns into a huge count, so the whole list comes back.
  const std::size_t wanted = static_cast<unsigned int>(max_boxes);
  // Nothing needs cutting here, so the list keeps its incoming order and is not ranked.
  if (wanted >= rois.size()) return rois;
  const float half_w = static_cast<float>(width * 0.5);
  const float half_h = static_cast<float>(height * 0.5);
  std::vector<float> ranks;
  ranks.reserve(rois.size());
  for (const Entity& roi : rois) {
    const Rectangle& b = roi.box;
    const float cx = static_cast<float>((b.left + b.right) * 0.5);
    const float cy = static_cast<float>((b.top + b.bottom) * 0.5);
    const float dy = half_h - cy;
    const float dx = half_w - cx;
    const float d = std::sqrt(dy * dy + dx * dx);
    const float size = static_cast<float>(box_height(b)) * static_cast<float>(box_width(b));
    // Distance decides and the inverse area, at most 1 for a valid box, separates near ties: at
    // distance 5, a box of 10,000 pixels ranks 5.0001 and one of 100 pixels ranks 5.01, so the
    // larger comes first.
    ranks.push_back(static_cast<float>(1.0 / static_cast<double>(size) + static_cast<double>(d)));
  }
  std::vector<Entity> sorted = sort_entities(rois, ranks);
  sorted.resize(wanted);
  return sorted;
}

std::vector<Entity> ROIUtils::get_top_boxes_HQ(std::vector<Entity>& rois, int width, int height, FrameImage image,
                                               int max_boxes) {
  // With nothing to rank, the frame is not read at all.
  if (rois.size() < 2) return rois;
  const int m = std::max(width, height);
  const int step = m > 479 ? m / 10 : 48;
  // Side of a square grid cell in pixels. A 1280 x 720 frame has step 128 and s = 10, hence a 128
  // x 72 grid; at 320 x 240 the step is 48 and s = 6, giving 53 x 40. Below 48 pixels s is 0 and
  // so are both grid sides.
  const int s = div_or_zero(m, step);
  const int grid_w = div_or_zero(width, s);
  const int grid_h = div_or_zero(height, s);
  const double variance = getVariance_HQ(image, grid_w, grid_h);
  // The small term keeps the Gaussian's divisor above zero for a frame of uniform grey.
  const double spread = variance + 1e-8;

  const float half_w = static_cast<float>(width * 0.5);
  const float half_h = static_cast<float>(height * 0.5);
  // Midpoint of the cell indices: 128 columns run from 0 to 127, so gx is 63.5.
  const double gx = grid_w * 0.5 - 0.5;
  const double gy = grid_h * 0.5 - 0.5;
  // Weight of a cell: 1 at the grid's centre, falling towards 0 with distance. Higher contrast
  // widens the curve, so corners far out cost less.
  auto gauss = [gx, gy, spread](int x, int y) {
    const double ddx = x - gx;
    const double ddy = y - gy;
    return std::exp(-(ddx * ddx + ddy * ddy) / spread);
  };
  const float frame_area = area_of(width, height);

  Ranked centred;
  Ranked off;
  for (const Entity& roi : rois) {
    const Rectangle& b = roi.box;
    const float left = static_cast<float>(b.left);
    const float top = static_cast<float>(b.top);
    const float right = static_cast<float>(b.right);
    const float bottom = static_cast<float>(b.bottom);
    // A box whose edge just touches the centre lines still counts as covering the centre.
    const bool covers_centre = !(bottom < half_h || half_h < top || right < half_w || half_w < left);
    if (covers_centre) {
      const float cx = static_cast<float>((b.left + b.right) * 0.5);
      const float cy = static_cast<float>((b.top + b.bottom) * 0.5);
      const float dx = half_w - cx;
      const float dy = half_h - cy;
      const float size = static_cast<float>(box_height(b)) * static_cast<float>(box_width(b));
      // Dividing by the area makes the distance a small correction to the detector's score: 50
      // pixels off centre with 10,000 pixels of area adds 0.005, while a score of 0.9 adds 0.1.
      const float rank = std::sqrt(dx * dx + dy * dy) / size + (1.0f - roi.object_score);
      centred.entities.push_back(roi);
      centred.ranks.push_back(rank);
    } else {
      // Box corners become grid cells, held within the grid: in a 1280-wide frame with 128
      // columns, a right edge of 1280 gives 128 and is cut to 127.
      const int xr = std::min(div_or_zero(b.right * grid_w, width), grid_w - 1);
      const int yb = std::min(div_or_zero(b.bottom * grid_h, height), grid_h - 1);
      const int xl = std::max(div_or_zero(b.left * grid_w, width), 0);
      const int yt = std::max(div_or_zero(b.top * grid_h, height), 0);
      const float covered = area_of(box_width(b), box_height(b)) / frame_area;
      // Each corner costs up to 1 as it moves away from the centre; a small covered share and a
      // low object score add to that.
      const double rank = (1.0 - gauss(xr, yb)) + (1.0 - gauss(xr, yt)) + (1.0 - gauss(xl, yt)) +
                          (1.0 - gauss(xl, yb)) + (1.0f - covered) + (1.0f - roi.object_score);
      off.entities.push_back(roi);
      off.ranks.push_back(static_cast<float>(rank));
    }
  }
  // The two groups are sorted apart because their ranks are on different scales and cannot be
  // compared. Joining them afterwards puts any box covering the centre ahead of all the others.
  std::vector<Entity> result = sort_entities(centred.entities, centred.ranks);
  std::vector<Entity> rest = sort_entities(off.entities, off.ranks);
  result.insert(result.end(), rest.begin(), rest.end());
  // A max_boxes of zero or less still keeps one box.
  const std::size_t keep = static_cast<std::size_t>(std::max(max_boxes, 1));
  if (keep < result.size()) result.resize(keep);
  return result;
}

double ROIUtils::getVariance_HQ(FrameImage image, int width, int height, double /*unused_scale*/, int /*unused_mode*/) {
  // A grid too small for one cell (a frame below 48 pixels) has no contrast to measure; resizing to
  // it would throw.
  if (width <= 0 || height <= 0 || image.empty()) return 0.0;
  cv::Mat small;
  // The grid straight from the frame's source, as cv::resize of its pixels would give it.
  RegionResizer resizer;
  if (!image.resized(cv::Size(width, height), resizer, small)) {
    cv::resize(image.pixels(), small, cv::Size(width, height), 0, 0, cv::INTER_LINEAR);
  }
  cv::Mat grey;
  cv::cvtColor(small, grey, cv::COLOR_BGR2GRAY);
  const int64_t cells = static_cast<int64_t>(width) * height;
  int64_t sum = 0;
  for (int y = 0; y < grey.rows; ++y) {
    // The cells are read as single bytes, so the frame must have 8-bit channels.
    const uint8_t* row = grey.ptr<uint8_t>(y);
    for (int x = 0; x < grey.cols; ++x) sum += row[x];
  }
  // Integer division drops the fraction: cells 10, 10, 10 and 15 have mean 11, and the squared
  // differences 1 + 1 + 1 + 16 over 4 cells give 4.75.
  const int64_t mean = sum / cells;
  double acc = 0.0;
  for (int y = 0; y < grey.rows; ++y) {
    const uint8_t* row = grey.ptr<uint8_t>(y);
    for (int x = 0; x < grey.cols; ++x) {
      const float diff = static_cast<float>(mean) - static_cast<float>(row[x]);
      acc += static_cast<double>(diff) * static_cast<double>(diff);
    }
  }
  return acc / static_cast<double>(cells);
}
