#include "image/image_utils.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <opencv2/imgproc.hpp>

#include "image/kernels/gray_stats_kernels.h"
#include "image/kernels/kernel_paths.h"
#include "utils/debug_stdout.h"
#include "utils/kav_log.h"

namespace kav_kernels {

std::vector<GrayStatsPath> gray_stats_paths() {
  return available_paths<GrayStatsPath>({
    {"scalar", gray_stats_scalar},
#if defined(__x86_64__) || defined(__i386__)
        {"avx2", gray_stats_avx2}, {"avx512", gray_stats_avx512},
#endif
#if defined(__aarch64__)
        {"neon", gray_stats_neon},
#endif
  });
}

const GrayStatsPath& gray_stats_fastest_path() {
  static const GrayStatsPath fastest = gray_stats_paths().back();
  return fastest;
}

}  // namespace kav_kernels

namespace {

bool is_yuv420(iudl::ImageFormat format) {
  return format == iudl::ImageFormat::NV21 || format == iudl::ImageFormat::NV12;
}

int bytes_per_pixel_of(iudl::ImageFormat format) { return format == iudl::ImageFormat::RGBA ? 4 : 3; }

void write_deficit(std::int64_t d) { kav_debug::write_stdout("deficit:" + std::to_string(d) + "\n"); }

int saturate_int(std::int64_t v) {
  if (v > INT_MAX) return INT_MAX;
  if (v < INT_MIN) return INT_MIN;
  return static_cast<int>(v);
}

// The darkness decision as stated: OpenCV's gray conversion, its count of values 0 to 20 and its
// mean. The reference for images other than 8-bit BGR.
bool is_image_dark_by_full_pass(const cv::Mat& image) {
  cv::Mat gray;
  cv::cvtColor(image, gray, cv::COLOR_BGR2GRAY);
  cv::Mat low;
  cv::inRange(gray, cv::Scalar(0), cv::Scalar(20), low);
  const int n = cv::countNonZero(low);
  const int total = gray.rows * gray.cols;
  cv::Scalar mean;
  cv::Scalar stddev;
  cv::meanStdDev(gray, mean, stddev);
  return static_cast<float>(n) / static_cast<float>(total) > 0.98 && mean[0] < 20.0;
}

}  // namespace

bool frame_byte_count(int width, int height, iudl::ImageFormat format, std::size_t& bytes) {
  if (width <= 0 || height <= 0) return false;
  // A 4:2:0 frame's chroma pairs cover 2 x 2 pixels; an odd side would leave pixels without a pair
  // and send the last row or column past the chroma plane.
  if (is_yuv420(format) && ((width | height) & 1) != 0) return false;
  // Rows of up to four bytes a pixel, and the YUV view's height + height / 2 rows, are indexed with
  // int by OpenCV and by the converters.
  if (width > INT_MAX / 4) return false;
  if (height > INT_MAX - height / 2) return false;

  // Both sides are below 2^31, so the products below stay under 2^64.
  const std::uint64_t pixels = static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height);
  const std::uint64_t in_bytes = is_yuv420(format) ? pixels + pixels / 2 : pixels * bytes_per_pixel_of(format);
  // Every conversion writes a 3-byte BGR image, which must be addressable too.
  const std::uint64_t out_bytes = pixels * 3;
  const std::uint64_t limit = static_cast<std::uint64_t>(PTRDIFF_MAX);
  if (in_bytes > limit || out_bytes > limit) return false;
  bytes = static_cast<std::size_t>(in_bytes);
  return true;
}

bool is_frame_acceptable(const char* buffer, int width, int height, iudl::ImageFormat format) {
  std::size_t bytes = 0;
  return buffer != nullptr && frame_byte_count(width, height, format, bytes);
}

void detach_if_shared(cv::Mat& buffer) {
  if (buffer.u != nullptr && buffer.u->refcount > 1) buffer.release();
}

cv::Mat get_bgr_mat_from_buffer(char* buffer, int width, int height, iudl::ImageFormat format) {
  cv::Mat bgr;
  return get_bgr_mat_from_buffer(buffer, width, height, format, bgr);
}

cv::Mat get_bgr_mat_from_buffer(char* buffer, int width, int height, iudl::ImageFormat format, cv::Mat& bgr) {
  if (!is_frame_acceptable(buffer, width, height, format)) {
    KAV_LOG("QK Debug: Frame refused: buffer %s, width %d, height %d, format %d", buffer == nullptr ? "null" : "set",
            width, height, static_cast<int>(format));
    return cv::Mat();
  }
  try {
    switch (format) {
      case iudl::ImageFormat::NV21:
      case iudl::ImageFormat::NV12: {
        detach_if_shared(bgr);
        const cv::Mat yuv(height + height / 2, width, CV_8UC1, buffer);
        cv::cvtColor(yuv, bgr, format == iudl::ImageFormat::NV21 ? cv::COLOR_YUV2BGR_NV21 : cv::COLOR_YUV2BGR_NV12);
        return bgr;
      }
      case iudl::ImageFormat::RGBA: {
        detach_if_shared(bgr);
        const cv::Mat rgba(height, width, CV_8UC4, buffer);
        cv::cvtColor(rgba, bgr, cv::COLOR_RGBA2BGR);
        return bgr;
      }
      default:
        // Costs nothing: the image is the camera buffer, which must outlive it.
        return cv::Mat(height, width, CV_8UC3, buffer);
    }
  } catch (const cv::Exception& e) {
    KAV_LOG("QK Debug: Frame conversion failed: %s", e.what());
    return cv::Mat();
  }
}

cv::Mat rotate_image(cv::Mat image, int angle) {
  cv::Mat turned;
  return rotate_image(image, angle, turned);
}

cv::Mat rotate_image(cv::Mat image, int angle, cv::Mat& turned) {
  if (image.empty()) return image;
  if (angle == 90 || angle == 180 || angle == 270) detach_if_shared(turned);
  switch (angle) {
    case 90:
      cv::rotate(image, turned, cv::ROTATE_90_CLOCKWISE);
      return turned;
    case 180:
      cv::rotate(image, turned, cv::ROTATE_180);
      return turned;
    case 270:
      cv::rotate(image, turned, cv::ROTATE_90_COUNTERCLOCKWISE);
      return turned;
    default:
      return image;
  }
}

cv::Rect get_4_3_center_crop_rect(cv::Mat image) { return get_4_3_center_crop_rect(image.size()); }

cv::Rect get_4_3_center_crop_rect(cv::Size size) {
  const int rows = size.height;
  const int cols = size.width;
  const float four_thirds = 1.3333334f;
  const float ratio = static_cast<float>(std::max(rows, cols)) / static_cast<float>(std::min(rows, cols));
  if (ratio <= four_thirds) return cv::Rect(0, 0, cols, rows);
  if (rows <= cols) {
    const int w = static_cast<int>(static_cast<float>(rows) * four_thirds);
    return cv::Rect((cols - w) / 2, 0, w, rows);
  }
  const int h = static_cast<int>(static_cast<float>(cols) * four_thirds);
  // A third of the excess above, two thirds below: faces and subjects sit high in portrait frames.
  return cv::Rect(0, (rows - h) / 3, cols, h);
}

namespace {

// The decision over an image of rows x cols 8-bit BGR pixels whose rows row(r, ahead) gives one at
// a time (each valid until the next; ahead is how many rows from r on will be read at least, for a
// source that converts several at once), reading at most its first scan_rows rows: empty when those
// leave it open.
template <typename RowFn>
std::optional<bool> dark_by_rows(int rows, int cols, int scan_rows, RowFn row) {
  const std::uint64_t total = static_cast<std::uint64_t>(rows) * static_cast<std::uint64_t>(cols);
  // The fewest pixels at 0 to 20 that still make the share exceed 0.98 in the decision's own float
  // arithmetic (which rises with the count): once more pixels than total minus that are brighter, or
  // the gray sum exceeds 20 per pixel, no rest of the frame can make it dark. A lit frame is decided
  // within its first rows.
  const auto share_is_dark = [total](std::uint64_t n) {
    return static_cast<float>(n) / static_cast<float>(total) > 0.98;
  };
  std::uint64_t fewest_dark = static_cast<std::uint64_t>(0.98 * static_cast<double>(total));
  while (fewest_dark > 0 && share_is_dark(fewest_dark - 1)) --fewest_dark;
  while (fewest_dark <= total && !share_is_dark(fewest_dark)) ++fewest_dark;
  if (fewest_dark > total) return false;
  const std::uint64_t most_bright = total - fewest_dark;
  const std::uint64_t sum_limit = 20 * total;
  // However bright, this many whole rows cannot pass either limit: all of them are read.
  const std::uint64_t open_rows = std::min(most_bright, sum_limit / 255) / static_cast<std::uint64_t>(cols);
  const int first = static_cast<int>(std::min<std::uint64_t>(open_rows + 1, static_cast<std::uint64_t>(scan_rows)));

  static const kav_kernels::GrayStatsFn gray_stats = kav_kernels::gray_stats_fastest_path().stats;
  std::uint64_t bright = 0;
  std::uint64_t sum = 0;
  for (int r = 0; r < rows; ++r) {
    if (r == scan_rows) return std::nullopt;
    const kav_kernels::GrayStats s = gray_stats(row(r, std::max(1, first - r)), cols);
    bright += s.bright;
    sum += s.sum;
    if (bright > most_bright || sum > sum_limit) return false;
  }
  // The share as OpenCV's count of values 0 to 20 gives it, and the mean as its meanStdDev forms
  // it, the exact sum times the reciprocal of the count: at a sum of exactly 20 per pixel that
  // product falls just below 20 for some counts (6 x 166 pixels, say), and then the frame is dark.
  // Any other sum is decided by its comparison with 20 per pixel.
  const double mean = static_cast<double>(sum) * (1.0 / static_cast<double>(total));
  return share_is_dark(total - bright) && mean < 20.0;
}

}  // namespace

bool is_image_dark(cv::Mat image) {
  // Nothing to measure; calling it dark would report "Invalid" for a frame that was never seen.
  if (image.empty()) return false;
  if (image.type() != CV_8UC3) return is_image_dark_by_full_pass(image);
  // Read to the end if need be: one pass of the gray kernel is faster than OpenCV's conversion,
  // count and mean, and decides the same.
  return *dark_by_rows(image.rows, image.cols, image.rows,
                       [&image](int r, int) { return image.ptr<unsigned char>(r); });
}

bool is_image_dark(const CropPixels& crop) {
  const cv::Size size = crop.size();
  if (size.empty()) return false;
  std::vector<int> columns(static_cast<std::size_t>(size.width));
  for (int c = 0; c < size.width; ++c) columns[static_cast<std::size_t>(c)] = c;
  // The rows are converted as they are read, a band of them at a time (a quarter-turned crop's row
  // is a camera column, converted best with its neighbours), the first band as many rows as must
  // be read before anything is certain: a lit frame is decided within it and converts nothing more.
  // 32 rows a band: at 16, a quarter-turned 4000 x 3000 frame's lit crop took 0.43 ms to decide
  // on an AVX-512 core, at 32 with the first band as long as it must be 0.27 ms (unturned, 0.17 ms
  // either way).
  constexpr int kBand = 32;
  const std::size_t row_bytes = 3 * columns.size();
  std::vector<unsigned char> band;
  std::vector<int> band_rows;
  int band_start = -1;
  int band_count = 0;
  const auto row = [&](int r, int ahead) {
    if (band_start < 0 || r >= band_start + band_count) {
      band_start = r;
      band_count = std::min(std::max(kBand, ahead), size.height - r);
      band_rows.clear();
      for (int k = r; k < r + band_count; ++k) band_rows.push_back(k);
      band.resize(static_cast<std::size_t>(band_count) * row_bytes);
      crop.grid(band_rows.data(), band_count, columns.data(), size.width, band.data());
    }
    return band.data() + static_cast<std::size_t>(r - band_start) * row_bytes;
  };
  // A frame still open after its first eighth is most likely dark and skips the networks: it is
  // converted whole by the cropper's blocked conversion and read again from its top.
  const std::optional<bool> dark = dark_by_rows(size.height, size.width, std::max(1, size.height / 8), row);
  return dark ? *dark : is_image_dark(crop.pixels());
}

void validateBounds(Rectangle& box, int width, int height) {
  if (box.right < box.left) std::swap(box.left, box.right);
  if (box.bottom < box.top) std::swap(box.top, box.bottom);
  if (box.left < 0) box.left = 0;
  if (box.top < 0) box.top = 0;
  if (box.right < 0) box.right = 0;
  if (box.bottom < 0) box.bottom = 0;
  if (box.left != 0 && box.left >= width) box.left = width - 1;
  if (box.right != 0 && box.right >= width) box.right = width - 1;
  if (box.top != 0 && box.top >= height) box.top = height - 1;
  if (box.bottom != 0 && box.bottom >= height) box.bottom = height - 1;
  // Keep the derived sizes true to the corners for whoever reads them next.
  box.width = saturate_int(static_cast<std::int64_t>(box.right) - box.left + 1);
  box.height = saturate_int(static_cast<std::int64_t>(box.bottom) - box.top + 1);
}

void expand_crop_box(Rectangle& box, int cols, int rows) {
  // Worked in 64 bits: boxes can come from camera metadata, and extreme corners must not overflow.
  // For every box inside the int range the figures are those of int arithmetic.
  std::int64_t left = box.left;
  std::int64_t top = box.top;
  std::int64_t right = box.right;
  std::int64_t bottom = box.bottom;

  const std::int64_t mx = static_cast<std::int64_t>(static_cast<double>(static_cast<float>(right + 1 - left)) * 0.025);
  const std::int64_t my = static_cast<std::int64_t>(static_cast<double>(static_cast<float>(bottom + 1 - top)) * 0.025);
  left -= mx;
  right += mx;
  top -= my;
  bottom += my;

  const std::int64_t w = right - left;
  const std::int64_t h = bottom - top;
  // A box of no height counts as the widest there is (and one of neither width nor height as
  // neither wide nor tall), as the quotient would on IEEE hardware; the division itself would be
  // undefined there.
  bool wide = w > 0;
  bool tall = w < 0;
  if (h != 0) {
    const float aspect = static_cast<float>(w) / static_cast<float>(h);
    wide = aspect > 2.0f;
    tall = aspect < 0.5f;
  }
  if (wide) {
    const std::int64_t d = w / 2 - h;
    top = static_cast<std::int64_t>(static_cast<double>(top) - static_cast<double>(d) * 0.5);
    bottom = static_cast<std::int64_t>(static_cast<double>(d) * 0.5 + static_cast<double>(bottom));
    write_deficit(d);
  }
  if (tall) {
    const std::int64_t d = (left - right) + (bottom - top) / 2;
    right = static_cast<std::int64_t>(static_cast<double>(d) * 0.5 + static_cast<double>(right));
    left = static_cast<std::int64_t>(static_cast<double>(left) - static_cast<double>(d) * 0.5);
    write_deficit(d);
  }

  if (right >= cols) right = cols - 1;
  if (bottom >= rows) bottom = rows - 1;
  if (left < 0) left = 0;
  if (top < 0) top = 0;
  box.left = saturate_int(left);
  box.top = saturate_int(top);
  box.right = saturate_int(right);
  box.bottom = saturate_int(bottom);
  box.width = saturate_int(static_cast<std::int64_t>(box.right) - box.left + 1);
  box.height = saturate_int(static_cast<std::int64_t>(box.bottom) - box.top + 1);
}
