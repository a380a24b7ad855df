#include "image/upright_cropper.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#include <opencv2/imgproc.hpp>

#include "image/bgr_mirror.h"
#include "image/image_utils.h"
#include "image/kernels/nv21_kernels.h"
#include "image/kernels/pixel_transpose_kernels.h"
#include "utils/kav_log.h"

namespace {

using kav_arm_neon::detail::Nv21RowPairFn;

// The upright frame's size for a width x height camera frame.
cv::Size upright_size(int width, int height, int orientation) {
  return orientation == 90 || orientation == 270 ? cv::Size(height, width) : cv::Size(width, height);
}

// The camera-frame pixels that land in rect of the upright frame.
cv::Rect source_region(const cv::Rect& rect, int width, int height, int orientation) {
  switch (orientation) {
    case 90:  // upright (i, j) is camera (height - 1 - j, i)
      return cv::Rect(rect.y, height - rect.x - rect.width, rect.height, rect.width);
    case 270:  // upright (i, j) is camera (j, width - 1 - i)
      return cv::Rect(width - rect.y - rect.height, rect.x, rect.height, rect.width);
    case 180:
      return cv::Rect(width - rect.x - rect.width, height - rect.y - rect.height, rect.width, rect.height);
    default:
      return rect;
  }
}

// Rows of 16 pixels (or fewer, down to 2) of the single-precision range converted by the fastest
// path into a small buffer, for the ends of a span that do not start on an even column or do not
// fill 16 columns.
constexpr int kBlock = 16;

// One NV21 frame as the span conversion reads it.
struct Nv21View {
  const unsigned char* luma;
  const unsigned char* chroma;
  std::ptrdiff_t width;
  int single_end;  // columns below it take the single-precision formulas
  Nv21RowPairFn single_rows;
};

// Converts the row pair (row, row + 1), row even, over the camera columns [c0, c1) into out0 and
// out1, which hold column c0 at their first pixel. Each column keeps the formulas of its own
// position in the camera row; the vector kernels need an even first column and whole blocks of 16,
// so the odd or short ends go through scratch (at least 2 * 3 * max(16, width - single_end + 2)
// bytes).
void convert_span(const Nv21View& f, std::ptrdiff_t row, int c0, int c1, unsigned char* out0, unsigned char* out1,
                  unsigned char* scratch, int scratch_pixels) {
  const unsigned char* y0 = f.luma + row * f.width;
  const unsigned char* y1 = y0 + f.width;
  const unsigned char* vu = f.chroma + (row / 2) * f.width;
  unsigned char* s0 = scratch;
  unsigned char* s1 = scratch + 3 * static_cast<std::ptrdiff_t>(scratch_pixels);
  auto put = [&](int from, int to, int origin) {
    // Columns [from, to) from scratch, which holds column origin first.
    const std::size_t n = 3 * static_cast<std::size_t>(to - from);
    std::memcpy(out0 + 3 * static_cast<std::ptrdiff_t>(from - c0), s0 + 3 * static_cast<std::ptrdiff_t>(from - origin),
                n);
    std::memcpy(out1 + 3 * static_cast<std::ptrdiff_t>(from - c0), s1 + 3 * static_cast<std::ptrdiff_t>(from - origin),
                n);
  };

  const int single_stop = std::min(c1, f.single_end);
  int p = c0 & ~1;
  while (p < single_stop) {
    if (p >= c0 && p + kBlock <= single_stop) {
      const int n = (single_stop - p) / kBlock * kBlock;
      const std::ptrdiff_t o = 3 * static_cast<std::ptrdiff_t>(p - c0);
      f.single_rows(y0 + p, y1 + p, vu + p, out0 + o, out1 + o, 0, n);
      p += n;
      continue;
    }
    // A block inside the single-precision range (which is whole blocks of 16 from column 0).
    const int b = std::min(p, f.single_end - kBlock);
    f.single_rows(y0 + b, y1 + b, vu + b, s0, s1, 0, kBlock);
    const int stop = std::min(b + kBlock, single_stop);
    put(std::max(p, c0), stop, b);
    p = stop;
  }
  const int double_start = std::max(c0, f.single_end);
  if (double_start < c1) {
    const int b = double_start & ~1;
    const int e = (c1 + 1) & ~1;
    if (b == double_start && e == c1) {
      const std::ptrdiff_t o = 3 * static_cast<std::ptrdiff_t>(b - c0);
      kav_arm_neon::detail::nv21_double_rows(y0 + b, y1 + b, vu + b, out0 + o, out1 + o, 0, e - b);
    } else {
      kav_arm_neon::detail::nv21_double_rows(y0 + b, y1 + b, vu + b, s0, s1, 0, e - b);
      put(double_start, c1, b);
    }
  }
}

// The span conversion of one frame with its scratch.
struct SpanConverter {
  Nv21View frame;
  unsigned char* scratch;
  int scratch_pixels;
  void operator()(std::ptrdiff_t row, int c0, int c1, unsigned char* out0, unsigned char* out1) const {
    convert_span(frame, row, c0, c1, out0, out1, scratch, scratch_pixels);
  }
};

// Tiles of the camera frame converted at a time for a quarter turn: the tile (24 KB) stays in the
// first-level cache, the crop rows a column of tiles writes in the second; wider tiles than 64
// columns halve the calls of the row kernels.
constexpr int kTileRows = 64;
constexpr int kTileCols = 128;

// The row pairs of the camera region src, each converted into two rows of pair_rows (or straight
// into the crop when unturned), then copied or mirrored into their crop rows (a half turn mirrors
// the rows and reverses their order).
void convert_row_pairs(const SpanConverter& convert, const cv::Rect& src, bool half_turn,
                       std::vector<unsigned char>& pair_rows, cv::Mat& crop) {
  const int r0 = src.y;
  const int r1 = src.y + src.height;
  const std::size_t pixel_row = 3 * static_cast<std::size_t>(src.width);
  pair_rows.resize(2 * pixel_row);
  unsigned char* pair[2] = {pair_rows.data(), pair_rows.data() + pixel_row};
  for (int row = r0 & ~1; row < r1; row += 2) {
    unsigned char* out[2];
    for (int k = 0; k < 2; ++k) {
      const int r = row + k;
      out[k] = !half_turn && r >= r0 && r < r1 ? crop.ptr(r - r0) : pair[k];
    }
    convert(row, src.x, src.x + src.width, out[0], out[1]);
    if (!half_turn) continue;
    for (int k = 0; k < 2; ++k) {
      const int r = row + k;
      if (r < r0 || r >= r1) continue;
      // The mirrored row: camera column c lands at crop column c1 - 1 - c.
      mirror_bgr_pixels(out[k], crop.ptr(r1 - 1 - r), src.width);
    }
  }
}

// One tile of a quarter turn: the converted camera rows [rows_from, rows_to) (whole row pairs), of
// which [use_from, use_to) lie in the crop, over the camera columns [cols_from, cols_to). Its
// pixels sit in tile rows of tile_row bytes, camera row rows_from first.
struct Tile {
  const unsigned char* pixels;
  std::size_t tile_row;
  int rows_from, rows_to, use_from, use_to, cols_from, cols_to;
};

// Where a quarter turn writes: the crop of the camera region src, turned clockwise or not. Camera
// column c is crop row c - c0 (clockwise) or c1 - 1 - c; camera row r is crop column r1 - 1 - r
// (clockwise) or r - r0.
struct TurnTarget {
  cv::Rect src;
  bool clockwise;
  cv::Mat* crop;
};

// The tile's crop part written transposed into the crop by the fastest transpose path: a
// clockwise turn reads the tile's rows bottom up, the other turn writes the crop's rows bottom up.
void transpose_tile(const Tile& t, const TurnTarget& g) {
  if (t.use_from >= t.use_to || t.cols_from >= t.cols_to) return;
  static const kav_kernels::TransposeFn transpose = kav_kernels::transpose_fastest_path().transpose;
  const int r0 = g.src.y;
  const int r1 = g.src.y + g.src.height;
  const int c0 = g.src.x;
  const int c1 = g.src.x + g.src.width;
  cv::Mat& crop = *g.crop;
  const std::ptrdiff_t down = static_cast<std::ptrdiff_t>(t.tile_row);
  const std::ptrdiff_t step = static_cast<std::ptrdiff_t>(crop.step);
  auto pixel = [&](int r, int c) {
    return t.pixels + static_cast<std::size_t>(r - t.rows_from) * t.tile_row +
           3 * static_cast<std::size_t>(c - t.cols_from);
  };
  const int rows = t.use_to - t.use_from;
  const int cols = t.cols_to - t.cols_from;
  if (g.clockwise) {
    transpose(pixel(t.use_to - 1, t.cols_from), -down,
              crop.ptr(t.cols_from - c0) + 3 * static_cast<std::ptrdiff_t>(r1 - t.use_to), step, rows, cols);
  } else {
    transpose(pixel(t.use_from, t.cols_from), down,
              crop.ptr(c1 - 1 - t.cols_from) + 3 * static_cast<std::ptrdiff_t>(t.use_from - r0), -step, rows, cols);
  }
}

// A quarter turn of the camera region src: a tile of camera pixels at a time, converted into
// tile_buffer and written transposed into the crop. The tiles go in the crop's address order: crop
// rows from camera columns, crop columns from camera rows (bottom up for a clockwise turn).
void convert_quarter_turn(const SpanConverter& convert, const cv::Rect& src, bool clockwise,
                          std::vector<unsigned char>& tile_buffer, cv::Mat& crop) {
  const int r0 = src.y;
  const int r1 = src.y + src.height;
  const int c0 = src.x;
  const int c1 = src.x + src.width;
  const std::size_t tile_row = 3 * static_cast<std::size_t>(kTileCols);
  // The transpose reads up to 8 bytes past a tile row's last pixel.
  tile_buffer.resize(kTileRows * tile_row + 8);
  const TurnTarget target{src, clockwise, &crop};
  const int first_pair = r0 & ~1;
  const int tile_count = (r1 - first_pair + kTileRows - 1) / kTileRows;
  const int column_tiles = (c1 - c0 + kTileCols - 1) / kTileCols;
  for (int ct = 0; ct < column_tiles; ++ct) {
    const int tc = clockwise ? c0 + ct * kTileCols : std::max(c0, c1 - (ct + 1) * kTileCols);
    const int tc_end = clockwise ? std::min(tc + kTileCols, c1) : c1 - ct * kTileCols;
    for (int t = 0; t < tile_count; ++t) {
      const int tr = first_pair + (clockwise ? tile_count - 1 - t : t) * kTileRows;
      const int tr_end = std::min(tr + kTileRows, (r1 + 1) & ~1);
      for (int row = tr; row < tr_end; row += 2) {
        unsigned char* t0 = tile_buffer.data() + static_cast<std::size_t>(row - tr) * tile_row;
        convert(row, tc, tc_end, t0, t0 + tile_row);
      }
      const Tile tile{tile_buffer.data(), tile_row, tr, tr_end, std::max(tr, r0), std::min(tr_end, r1), tc, tc_end};
      transpose_tile(tile, target);
    }
  }
}

}  // namespace

cv::Mat UprightCropper::crop(char* buffer, int width, int height, iudl::ImageFormat format, int orientation,
                             cv::Rect& rect) {
  rect = cv::Rect();
  if (format != iudl::ImageFormat::NV21) {
    const cv::Mat image = get_bgr_mat_from_buffer(buffer, width, height, format, frame_);
    return crop(image, orientation, rect);
  }
  if (!is_frame_acceptable(buffer, width, height, format)) {
    KAV_LOG("QK Debug: NV21 frame refused: buffer %s, width %d, height %d, output %d x %d",
            buffer == nullptr ? "null" : "set", width, height, width, height);
    return cv::Mat();
  }
  rect = get_4_3_center_crop_rect(upright_size(width, height, orientation));
  try {
    return crop_nv21(reinterpret_cast<const unsigned char*>(buffer), width, height, orientation, rect);
  } catch (const cv::Exception& e) {
    KAV_LOG("QK Debug: NV21 conversion failed: %s", e.what());
    rect = cv::Rect();
    return cv::Mat();
  }
}

cv::Mat UprightCropper::crop(const cv::Mat& image, int orientation, cv::Rect& rect) {
  rect = cv::Rect();
  if (image.empty()) return cv::Mat();
  rect = get_4_3_center_crop_rect(upright_size(image.cols, image.rows, orientation));
  return crop_bgr(image, orientation, rect);
}

cv::Mat UprightCropper::crop_bgr(const cv::Mat& image, int orientation, const cv::Rect& rect) {
  detach_if_shared(crop_);
  const cv::Mat region = image(source_region(rect, image.cols, image.rows, orientation));
  switch (orientation) {
    case 90:
      cv::rotate(region, crop_, cv::ROTATE_90_CLOCKWISE);
      break;
    case 180:
      cv::rotate(region, crop_, cv::ROTATE_180);
      break;
    case 270:
      cv::rotate(region, crop_, cv::ROTATE_90_COUNTERCLOCKWISE);
      break;
    default:
      region.copyTo(crop_);
  }
  return make_even();
}

cv::Mat UprightCropper::crop_nv21(const unsigned char* nv21, int width, int height, int orientation,
                                  const cv::Rect& rect) {
  detach_if_shared(crop_);
  crop_.create(rect.height, rect.width, CV_8UC3);
  const cv::Rect src = source_region(rect, width, height, orientation);
  const kav_arm_neon::detail::Nv21Path& path = kav_arm_neon::detail::nv21_fastest_path();
  const int single_end = kav_arm_neon::detail::nv21_single_precision_end(width);
  const Nv21View frame{nv21, nv21 + static_cast<std::ptrdiff_t>(width) * height, width, single_end, path.single_rows};
  const int scratch_pixels = std::max(kBlock, width - single_end + 2);
  span_.resize(2 * 3 * static_cast<std::size_t>(scratch_pixels));
  const SpanConverter convert{frame, span_.data(), scratch_pixels};
  if (orientation == 90 || orientation == 270) {
    convert_quarter_turn(convert, src, orientation == 90, tile_, crop_);
  } else {
    convert_row_pairs(convert, src, orientation == 180, tile_, crop_);
  }
  return make_even();
}

cv::Mat UprightCropper::make_even() {
  if (crop_.cols % 2 == 0 && crop_.rows % 2 == 0) return crop_;
  const cv::Size even(crop_.cols - crop_.cols % 2, crop_.rows - crop_.rows % 2);
  // A one-pixel side has no even size to shrink to.
  if (even.width <= 0 || even.height <= 0) return cv::Mat();
  detach_if_shared(even_);
  cv::resize(crop_, even_, even, 0, 0, cv::INTER_LINEAR);
  return even_;
}
