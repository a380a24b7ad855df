#include "image/camera_crop.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include "image/image_utils.h"
#include "image/kernels/nv12_kernels.h"
#include "image/kernels/nv21_kernels.h"
#include "image/kernels/pixel_transpose_kernels.h"
#include "image/resize_taps.h"
#include "image/row_pair_source.h"

namespace {

// An NV21 grid whose columns' chroma pairs hold at most a kSparseShare-th of the pixels of the span
// they lie in converts those pairs alone (gathered, then converted by the row kernels) rather than
// the whole span.
constexpr int kSparseShare = 4;

// A destination column's two taps at camera positions a and b (columns, or rows when turned) with
// their packed weights: true when they are neighbours or one position twice, which then takes the
// whole weight (the neighbour read beside it counts for none).
bool neighbour_taps(std::ptrdiff_t a, std::ptrdiff_t b, std::int32_t packed, std::int32_t& w0, std::int32_t& w1) {
  w0 = packed & 0xffff;
  w1 = packed >> 16;
  if (b == a) {
    w0 += w1;
    w1 = 0;
    return true;
  }
  return b == a + 1 || b == a - 1;
}

// Covers the camera columns xs (their span) for the rows a read takes from source and, where their
// chroma pairs hold at most a kSparseShare-th of that span's pixels, has those rows converted at
// these columns alone: true then, and column i of xs is pixel source.chosen(i) of a row.
bool cover_columns(RowPairSource& source, const std::vector<std::ptrdiff_t>& xs) {
  const auto [lo, hi] = std::minmax_element(xs.begin(), xs.end());
  source.cover(*lo, *hi);
  // Checked first: rows read whole, as the darkness test reads them, are not worth a selection.
  return static_cast<std::size_t>(kSparseShare) * xs.size() <= source.span() &&
         source.choose(xs.data(), static_cast<int>(xs.size()), kSparseShare);
}

// A camera pixel position, and the step one crop column moves it by.
struct Walk {
  std::ptrdiff_t x, y, dx, dy;
};

// One NV12 pixel by the reference row kernel over its chroma pair (OpenCV's arithmetic).
void nv12_pixel(const unsigned char* luma_row, const unsigned char* uv_row, std::ptrdiff_t x, unsigned char* bgr) {
  const std::ptrdiff_t pair = x & ~static_cast<std::ptrdiff_t>(1);
  unsigned char two[6];
  unsigned char unused[6];
  kav_kernels::nv12_rows_scalar(luma_row + pair, luma_row + pair, uv_row + pair, two, unused, 0, 2);
  std::memcpy(bgr, two + 3 * (x - pair), 3);
}

}  // namespace

CameraCrop::CameraCrop(const char* buffer, int width, int height, iudl::ImageFormat format, int orientation,
                       PairCache* cache)
    : format_(format), orientation_(orientation) {
  if (!is_frame_acceptable(buffer, width, height, format)) return;
  buffer_ = reinterpret_cast<const unsigned char*>(buffer);
  width_ = width;
  height_ = height;
  single_end_ = kav_arm_neon::detail::nv21_single_precision_end(width);
  const bool quarter = orientation == 90 || orientation == 270;
  rect_ = get_4_3_center_crop_rect(quarter ? cv::Size(height, width) : cv::Size(width, height));
  const bool yuv420 = format == iudl::ImageFormat::NV21 || format == iudl::ImageFormat::NV12;
  if (cache == nullptr || !yuv420 || rect_.empty()) return;
  // The crop's camera columns and rows.
  const cv::Rect r = rect_;
  cv::Rect camera(r.x, r.y, r.width, r.height);
  switch (orientation) {
    case 90:
      camera = cv::Rect(r.y, height - r.x - r.width, r.height, r.width);
      break;
    case 270:
      camera = cv::Rect(width - r.y - r.height, r.x, r.height, r.width);
      break;
    case 180:
      camera = cv::Rect(width - r.x - r.width, height - r.y - r.height, r.width, r.height);
      break;
    default:
      break;
  }
  const int first_pair = camera.y / 2;
  const int last_pair = (camera.y + camera.height - 1) / 2;
  // Measured (network_input_bench): the kept pairs save a 1920 x 1080 NV21 frame's inputs about a
  // tenth of their time, and cost a 4000 x 3000 one's a fifth and more (its inputs share fewer of
  // its rows, and the pairs outgrow the caches): only crops up to about 8 MB of pixels keep them.
  // NV12 likewise (system_bench, whole frames): with the kept pairs a 1920 x 1080 frame takes about
  // 0.6 of its time without them; a 4000 x 3000 one keeping them would take 1.4-1.5 (unturned) and
  // 1.5-1.8 (turned a quarter) times as long.
  const std::size_t bytes = 2 * 3 * static_cast<std::size_t>(camera.width) * (last_pair - first_pair + 1);
  if (bytes > (std::size_t{8} << 20)) return;
  cache->start(first_pair, last_pair - first_pair + 1, camera.x, camera.width);
  cache_ = cache;
}

void CameraCrop::row(int y, const int* columns, int count, unsigned char* bgr) const {
  const std::ptrdiff_t w = width_;
  const std::ptrdiff_t h = height_;
  const std::ptrdiff_t uy = rect_.y + y;  // the upright row
  const std::ptrdiff_t ux = rect_.x;      // the upright column of crop column 0
  Walk walk{ux, uy, 1, 0};
  switch (orientation_) {
    case 90:  // upright (row r, column c) is camera (x r, y h - 1 - c)
      walk = Walk{uy, h - 1 - ux, 0, -1};
      break;
    case 180:
      walk = Walk{w - 1 - ux, h - 1 - uy, -1, 0};
      break;
    case 270:  // upright (row r, column c) is camera (x w - 1 - r, y c)
      walk = Walk{w - 1 - uy, ux, 0, 1};
      break;
    default:
      break;
  }
  const unsigned char* chroma = buffer_ + w * h;
  for (int i = 0; i < count; ++i, bgr += 3) {
    const std::ptrdiff_t c = columns[i];
    const std::ptrdiff_t x = walk.x + c * walk.dx;
    const std::ptrdiff_t yy = walk.y + c * walk.dy;
    switch (format_) {
      case iudl::ImageFormat::NV21: {
        const unsigned char* vu = chroma + (yy / 2) * w + (x & ~static_cast<std::ptrdiff_t>(1));
        const unsigned char luma = buffer_[yy * w + x];
        if (x < single_end_) {
          kav_arm_neon::detail::nv21_single_pixel(luma, vu[0], vu[1], bgr);
        } else {
          kav_arm_neon::detail::nv21_double_pixel(luma, static_cast<double>(vu[0]) + (-128.0),
                                                  static_cast<double>(vu[1]) + (-128.0), bgr);
        }
        break;
      }
      case iudl::ImageFormat::NV12: {
        nv12_pixel(buffer_ + yy * w, chroma + (yy / 2) * w, x, bgr);
        break;
      }
      case iudl::ImageFormat::RGBA: {
        const unsigned char* p = buffer_ + 4 * (yy * w + x);
        bgr[0] = p[2];
        bgr[1] = p[1];
        bgr[2] = p[0];
        break;
      }
      default: {
        const unsigned char* p = buffer_ + 3 * (yy * w + x);
        bgr[0] = p[0];
        bgr[1] = p[1];
        bgr[2] = p[2];
        break;
      }
    }
  }
}

void CameraCrop::grid(const int* rows, int row_count, const int* columns, int column_count, unsigned char* bgr) const {
  const bool yuv420 = format_ == iudl::ImageFormat::NV21 || format_ == iudl::ImageFormat::NV12;
  if (yuv420 && row_count > 0 && column_count > 0) {
    grid_yuv420(rows, row_count, columns, column_count, bgr);
    return;
  }
  CropPixels::grid(rows, row_count, columns, column_count, bgr);
}

// The camera row pairs the grid touches are converted over the span of camera columns it reads,
// each pair once (NV21 by the vector row kernels, and without the frame's cache only the row read
// where the grid reads one row of the pair; NV12 by its row kernels, a pair at a time), and the
// grid's pixels picked out of them.
// Unturned (and half-turned) a crop row is a camera row; turned a quarter, a crop column is.
void CameraCrop::grid_yuv420(const int* rows, int row_count, const int* columns, int column_count,
                             unsigned char* bgr) const {
  const bool quarter = orientation_ == 90 || orientation_ == 270;
  const std::ptrdiff_t w = width_;
  const std::ptrdiff_t h = height_;
  // Camera row of crop row y (unturned) or crop column c (turned), camera column of the other.
  const auto camera_row = [&](int i) -> std::ptrdiff_t {
    switch (orientation_) {
      case 90:
        return h - 1 - (rect_.x + i);
      case 270:
        return rect_.x + i;
      case 180:
        return h - 1 - (rect_.y + i);
      default:
        return rect_.y + i;
    }
  };
  const auto camera_column = [&](int i) -> std::ptrdiff_t {
    switch (orientation_) {
      case 90:
        return rect_.y + i;
      case 270:
        return w - 1 - (rect_.y + i);
      case 180:
        return w - 1 - (rect_.x + i);
      default:
        return rect_.x + i;
    }
  };
  // Along a camera row: the grid's columns (unturned) or rows (turned).
  const int* along = quarter ? rows : columns;
  const int along_count = quarter ? row_count : column_count;
  const int* across = quarter ? columns : rows;
  const int across_count = quarter ? column_count : row_count;
  std::vector<int> offsets(static_cast<std::size_t>(along_count));
  std::vector<std::ptrdiff_t> xs(static_cast<std::size_t>(along_count));
  for (int i = 0; i < along_count; ++i) xs[static_cast<std::size_t>(i)] = camera_column(along[i]);
  // The grid lines across, in the order of their camera rows.
  std::vector<std::pair<std::ptrdiff_t, int>> order(static_cast<std::size_t>(across_count));
  for (int k = 0; k < across_count; ++k) order[static_cast<std::size_t>(k)] = {camera_row(across[k]), k};
  std::sort(order.begin(), order.end());
  // Turned, each camera row gives a grid column: the lines are gathered as rows of their own, then
  // transposed into the grid by the quarter turn's transpose (which reads up to 8 bytes past a
  // line).
  const std::ptrdiff_t line = 3 * static_cast<std::ptrdiff_t>(along_count);
  const std::size_t line_bytes = quarter ? static_cast<std::size_t>(across_count * line + 8) : 0;
  // Every line is written before it is read; only the bytes past the last one need a value.
  std::unique_ptr<unsigned char[]> lines(new unsigned char[line_bytes + 1]);
  std::memset(lines.get() + line_bytes - std::min<std::size_t>(line_bytes, 8), 0, std::min<std::size_t>(line_bytes, 8));

  // Pairs come from the frame's cache where it keeps one, or are converted here over the columns
  // read, or, where those lie far apart, at the columns read alone.
  RowPairSource source(buffer_, width_, height_, format_, cache_);
  const bool chosen = cover_columns(source, xs);
  for (int i = 0; i < along_count; ++i) {
    offsets[static_cast<std::size_t>(i)] = chosen ? source.chosen(i) : source.pixel(xs[static_cast<std::size_t>(i)]);
  }
  const std::ptrdiff_t stride = 3 * static_cast<std::ptrdiff_t>(column_count);
  for (std::size_t n = 0; n < order.size(); ++n) {
    const auto [r, k] = order[n];
    const std::ptrdiff_t even = r & ~static_cast<std::ptrdiff_t>(1);
    // Taps that start on an odd row read the second row of one pair and the first of the next:
    // without the frame's cache, a pair whose other row the grid does not read has only this one
    // converted (NV12 rows are converted a pair at a time).
    const bool both = n + 1 < order.size() && (order[n + 1].first & ~static_cast<std::ptrdiff_t>(1)) == even;
    const unsigned char* src = source.pair(r, both) + (r - even) * source.row_bytes();
    unsigned char* q = quarter ? lines.get() + k * line : bgr + k * stride;
    // Four bytes a pixel, the fourth overwritten by the next pixel (the pair buffers have a byte to
    // spare at their end); the line's last pixel in its three.
    const int last = along_count - 1;
    for (int i = 0; i < last; ++i, q += 3) {
      std::memcpy(q, src + 3 * static_cast<std::ptrdiff_t>(offsets[static_cast<std::size_t>(i)]), 4);
    }
    std::memcpy(q, src + 3 * static_cast<std::ptrdiff_t>(offsets[static_cast<std::size_t>(last)]), 3);
  }
  if (quarter) {
    static const kav_kernels::TransposeFn transpose = kav_kernels::transpose_fastest_path().transpose;
    transpose(lines.get(), line, bgr, stride, across_count, along_count);
  }
}

// A crop row is a camera row here, read left to right (right to left when half-turned), so each
// destination column's two taps are neighbours in the converted camera row: the lower one's offset
// and the weights in the order of the camera columns go to the pass over the row. The row pairs come
// as for grid: from the frame's cache, or converted over the span the taps cover, or, where those
// lie far apart, at the taps' columns alone.
bool CameraCrop::tap_sums(const int* rows, int row_count, const int* first, const int* second,
                          const std::int32_t* weights, int count, TapRows& out) const {
  const bool yuv420 = format_ == iudl::ImageFormat::NV21 || format_ == iudl::ImageFormat::NV12;
  if (!yuv420 || row_count <= 0 || count <= 0) return false;
  if (orientation_ == 90 || orientation_ == 270)
    return turned_tap_sums(rows, row_count, first, second, weights, count, out);
  const bool half = orientation_ == 180;
  const std::ptrdiff_t w = width_;
  const auto camera_column = [&](int c) -> std::ptrdiff_t { return half ? w - 1 - (rect_.x + c) : rect_.x + c; };
  const auto camera_row = [&](int y) -> std::ptrdiff_t {
    return half ? static_cast<std::ptrdiff_t>(height_) - 1 - (rect_.y + y) : rect_.y + y;
  };
  const std::size_t n = static_cast<std::size_t>(count);
  std::vector<std::ptrdiff_t> lower(n);
  std::vector<std::int32_t> ordered(n);
  for (std::size_t d = 0; d < n; ++d) {
    const std::ptrdiff_t a = camera_column(first[d]);
    const std::ptrdiff_t b = camera_column(second[d]);
    std::int32_t w0 = 0;
    std::int32_t w1 = 0;
    if (!neighbour_taps(a, b, weights[d], w0, w1)) return false;
    std::ptrdiff_t x = a;
    if (b == a - 1) {
      x = b;
      std::swap(w0, w1);
    }
    lower[d] = x;
    ordered[d] = w0 | (w1 << 16);
  }
  // The pixel after each lower tap is read too (at weight 0 past a border): inside the frame when
  // there is one, else the buffers' spare bytes.
  std::vector<std::ptrdiff_t> xs;
  xs.reserve(2 * n);
  for (std::ptrdiff_t x : lower) {
    xs.push_back(x);
    if (x + 1 < w) xs.push_back(x + 1);
  }
  RowPairSource source(buffer_, width_, height_, format_, cache_);
  std::vector<std::int32_t> offsets(n);
  if (cover_columns(source, xs)) {
    // Neighbouring columns are neighbours in the chosen row too (their chroma pairs are, or are
    // next to each other); the pixel after a frame's last column is a spare one.
    for (std::size_t i = 0, d = 0; d < n; ++d) {
      offsets[d] = 3 * source.chosen(static_cast<int>(i));
      i += lower[d] + 1 < w ? 2 : 1;
    }
  } else {
    for (std::size_t d = 0; d < n; ++d) offsets[d] = 3 * source.pixel(lower[d]);
  }
  // As for grid: without the frame's cache, a pair whose other row is not read has only this one
  // converted (the camera rows run down, or half-turned up, so the other one is the next row's if
  // any).
  const auto row_at = [&](int k) {
    const std::ptrdiff_t r = camera_row(rows[k]);
    const std::ptrdiff_t even = r & ~static_cast<std::ptrdiff_t>(1);
    const bool both = k + 1 < row_count && (camera_row(rows[k + 1]) & ~static_cast<std::ptrdiff_t>(1)) == even;
    return source.pair(r, both) + (r - even) * source.row_bytes();
  };
  for (int k = 0; k < row_count; ++k) {
    const unsigned char* src = row_at(k);
    // Two crop rows a pass where both stay converted while the second is asked for (the frame's
    // cache keeps every pair; without it, the rows of one pair): their taps' offsets and weights
    // are read once.
    if (k + 1 < row_count && (cache_ != nullptr || (camera_row(rows[k + 1]) & ~std::ptrdiff_t{1}) ==
                                                       (camera_row(rows[k]) & ~std::ptrdiff_t{1}))) {
      const unsigned char* next = row_at(k + 1);
      resize_blend_taps(src, next, offsets.data(), ordered.data(), count, out.row(k), out.row(k + 1));
      out.made(k);
      out.made(k + 1);
      ++k;
      continue;
    }
    resize_blend_taps(src, offsets.data(), ordered.data(), count, out.row(k));
    out.made(k);
  }
  return true;
}

// Turned a quarter, a crop row is a camera column and a crop column a camera row: each destination
// column's two taps are two neighbouring camera rows, read at the camera column of each crop row.
// Every camera row the taps name is converted first (the frame's cache keeps them; without one,
// only where the crop rows' columns lie far apart, into one store), then each crop row's sums are
// made across them.
bool CameraCrop::turned_tap_sums(const int* rows, int row_count, const int* first, const int* second,
                                 const std::int32_t* weights, int count, TapRows& out) const {
  const std::ptrdiff_t w = width_;
  const std::ptrdiff_t h = height_;
  const bool q90 = orientation_ == 90;
  const auto camera_row = [&](int c) -> std::ptrdiff_t { return q90 ? h - 1 - (rect_.x + c) : rect_.x + c; };
  const auto camera_column = [&](int y) -> std::ptrdiff_t { return q90 ? rect_.y + y : w - 1 - (rect_.y + y); };
  const std::size_t n = static_cast<std::size_t>(count);
  // Each destination column's upper tap row (the lower one is the row after it in the camera and
  // in the converted rows alike) and the weights in that order. A tap twice is read as the pair row
  // holding it and the other row of its pair, which then counts for nothing.
  std::vector<std::ptrdiff_t> upper(n);
  std::vector<std::int32_t> ordered(n);
  std::vector<std::ptrdiff_t> needed;
  needed.reserve(2 * n);
  for (std::size_t d = 0; d < n; ++d) {
    const std::ptrdiff_t a = camera_row(first[d]);
    const std::ptrdiff_t b = camera_row(second[d]);
    std::int32_t w0 = 0;
    std::int32_t w1 = 0;
    if (!neighbour_taps(a, b, weights[d], w0, w1)) return false;
    std::ptrdiff_t top = std::min(a, b);
    if (b < a || (a == b && (a & 1) != 0)) std::swap(w0, w1);
    if (a == b && (a & 1) != 0) top = a - 1;
    upper[d] = top;
    ordered[d] = w0 | (w1 << 16);
    needed.push_back(a);
    needed.push_back(b);
  }
  std::sort(needed.begin(), needed.end());
  needed.erase(std::unique(needed.begin(), needed.end()), needed.end());

  std::vector<std::ptrdiff_t> xs(static_cast<std::size_t>(row_count));
  for (int k = 0; k < row_count; ++k) xs[static_cast<std::size_t>(k)] = camera_column(rows[k]);
  RowPairSource source(buffer_, width_, height_, format_, cache_);
  const bool chosen = cover_columns(source, xs);
  // Without a cache, spans of every named row at once would be frame-sized: the grid does better.
  if (cache_ == nullptr && !chosen) return false;

  // Each named camera row's converted pixels (pairs from the cache stay where they are).
  const std::ptrdiff_t first_row = needed.front();
  std::vector<const unsigned char*> row_at(static_cast<std::size_t>(needed.back() - first_row + 1), nullptr);
  const std::ptrdiff_t row_bytes = source.row_bytes();
  std::vector<unsigned char> store;
  if (cache_ == nullptr) {
    std::size_t pairs = 0;
    for (std::size_t i = 0; i < needed.size(); ++i) {
      if (i == 0 || (needed[i] & ~std::ptrdiff_t{1}) != (needed[i - 1] & ~std::ptrdiff_t{1})) ++pairs;
    }
    // Two rows a pair and the bytes a reader may read past the last one.
    store.resize(pairs * 2 * static_cast<std::size_t>(row_bytes) + 8);
  }
  std::size_t slot = 0;
  for (std::size_t i = 0; i < needed.size(); ++i) {
    const std::ptrdiff_t r = needed[i];
    const std::ptrdiff_t even = r & ~static_cast<std::ptrdiff_t>(1);
    if (i > 0 && (needed[i - 1] & ~std::ptrdiff_t{1}) == even) continue;
    const bool both = r == even && i + 1 < needed.size() && needed[i + 1] == even + 1;
    const unsigned char* pair = source.pair(r, both);
    if (cache_ == nullptr) {
      unsigned char* kept = store.data() + slot * 2 * static_cast<std::size_t>(row_bytes);
      std::memcpy(kept, pair, 2 * static_cast<std::size_t>(row_bytes));
      pair = kept;
      ++slot;
    }
    for (std::ptrdiff_t j = 0; j < 2; ++j) {
      const std::ptrdiff_t at = even + j - first_row;
      if (at >= 0 && at < static_cast<std::ptrdiff_t>(row_at.size()))
        row_at[static_cast<std::size_t>(at)] = pair + j * row_bytes;
    }
  }
  // Converted rows lie row_bytes apart, a pair's two rows as consecutive named pairs' (the cache's
  // and the store's alike).
  std::vector<const unsigned char*> upper_rows(n);
  for (std::size_t d = 0; d < n; ++d) {
    const std::ptrdiff_t named = upper[d] < first_row ? upper[d] + 1 : upper[d];
    upper_rows[d] = row_at[static_cast<std::size_t>(named - first_row)] - (named - upper[d]) * row_bytes;
  }
  const auto pixel = [&](int k) -> std::ptrdiff_t {
    return chosen ? source.chosen(k) : source.pixel(xs[static_cast<std::size_t>(k)]);
  };
  for (int k = 0; k < row_count; ++k) {
    const std::ptrdiff_t at = pixel(k);
    // Two crop rows a column apart in the camera rows (a destination row's two taps, mostly) are
    // read in one pass, each row's two pixels together: half the reads across the camera rows.
    if (k + 1 < row_count) {
      const std::ptrdiff_t next = pixel(k + 1);
      if (next == at + 1 || next == at - 1) {
        std::int32_t* sums = out.row(k);
        std::int32_t* next_sums = out.row(k + 1);
        const bool ahead = next == at + 1;
        resize_blend_across_pair(upper_rows.data(), row_bytes, 3 * std::min(at, next), ordered.data(), count,
                                 ahead ? sums : next_sums, ahead ? next_sums : sums);
        out.made(k);
        out.made(k + 1);
        ++k;
        continue;
      }
    }
    resize_blend_across(upper_rows.data(), row_bytes, 3 * at, ordered.data(), count, out.row(k));
    out.made(k);
  }
  return true;
}
