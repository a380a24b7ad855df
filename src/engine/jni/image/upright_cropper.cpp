#include "image/upright_cropper.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#include <opencv2/imgproc.hpp>

#include "image/bgr_mirror.h"
#include "image/image_utils.h"
#include "image/kernels/pixel_transpose_kernels.h"
#include "image/nv21_span_converter.h"
#include "utils/kav_log.h"

namespace {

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

// Tiles of the camera frame converted at a time for a quarter turn: the tile (24 KB) stays in the
// first-level cache, the crop rows a column of tiles writes in the second; wider tiles than 64
// columns halve the calls of the row kernels.
constexpr int kTileRows = 64;
constexpr int kTileCols = 128;

// The row pairs of the camera region src, each converted into two rows of pair_rows (or straight
// into the crop when unturned), then copied or mirrored into their crop rows (a half turn mirrors
// the rows and reverses their order).
void convert_row_pairs(const Nv21SpanConverter& convert, const cv::Rect& src, bool half_turn,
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
void convert_quarter_turn(const Nv21SpanConverter& convert, const cv::Rect& src, bool clockwise,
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
  const Nv21SpanConverter convert(nv21, width, height);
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
