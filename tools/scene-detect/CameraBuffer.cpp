#include "CameraBuffer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

#include <opencv2/imgproc.hpp>

namespace scene_detect {
namespace {

// The detector's full-range decoding: R = Y + kVr v, G = Y - kUg u - kVg v, B = Y + kUb u, with
// u and v the chroma bytes less 128, truncated to bytes.
constexpr double kVr = 1.403;
constexpr double kUg = 0.344;
constexpr double kVg = 0.714;
constexpr double kUb = 1.773;
// Its exact inverse: the luma weights for which the three decoding equations hold with the chroma
// taken as (B - Y) / kUb and (R - Y) / kVr.
constexpr double kSum = 1.0 + kUg / kUb + kVg / kVr;
constexpr double kYr = (kVg / kVr) / kSum;
constexpr double kYg = 1.0 / kSum;
constexpr double kYb = (kUg / kUb) / kSum;

unsigned char to_byte(double v) { return static_cast<unsigned char>(std::clamp(std::lround(v), 0L, 255L)); }

bool is_420(iudl::ImageFormat format) { return format == iudl::NV21 || format == iudl::NV12; }

// Full-range 4:2:0 planes of an even-sided BGR picture, chroma pairs in the given order.
void encode_full_range(const cv::Mat& bgr, unsigned char* luma, unsigned char* chroma, bool v_first) {
  const int width = bgr.cols;
  for (int row = 0; row < bgr.rows; row += 2) {
    const cv::Vec3b* p[2] = {bgr.ptr<cv::Vec3b>(row), bgr.ptr<cv::Vec3b>(row + 1)};
    unsigned char* out_y[2] = {luma + static_cast<std::size_t>(row) * width,
                               luma + static_cast<std::size_t>(row + 1) * width};
    unsigned char* out_c = chroma + static_cast<std::size_t>(row / 2) * width;
    for (int col = 0; col < width; col += 2) {
      double exact_y[2][2];
      double u_sum = 0;
      double v_sum = 0;
      for (int r = 0; r < 2; ++r) {
        for (int c = 0; c < 2; ++c) {
          const cv::Vec3b& px = p[r][col + c];
          const double y = kYr * px[2] + kYg * px[1] + kYb * px[0];
          exact_y[r][c] = y;
          u_sum += (px[0] - y) / kUb;
          v_sum += (px[2] - y) / kVr;
        }
      }
      const unsigned char u_byte = to_byte(128.0 + u_sum / 4.0);
      const unsigned char v_byte = to_byte(128.0 + v_sum / 4.0);
      // The block shares one rounded chroma pair: each pixel's luma takes up the brightness that
      // the pair's rounding moved, and half a level more because the decoder truncates.
      const double u = u_byte - 128.0;
      const double v = v_byte - 128.0;
      const double chroma_brightness = kYr * (kVr * v) - kYg * (kUg * u + kVg * v) + kYb * (kUb * u);
      for (int r = 0; r < 2; ++r) {
        for (int c = 0; c < 2; ++c) out_y[r][col + c] = to_byte(exact_y[r][c] + 0.5 - chroma_brightness);
      }
      out_c[col] = v_first ? v_byte : u_byte;
      out_c[col + 1] = v_first ? u_byte : v_byte;
    }
  }
}

// Byte maps between the ranges: video luma spans 16..235 (219 steps) and video chroma 16..240
// (224 steps) where full range spans 0..255.
std::array<unsigned char, 256> range_table(bool luma, CameraBuffer::Range from) {
  const double video_span = luma ? 219.0 : 224.0;
  std::array<unsigned char, 256> t{};
  for (int i = 0; i < 256; ++i) {
    double v = 0;
    if (luma) {
      v = from == CameraBuffer::Range::Video ? (i - 16) * 255.0 / video_span : i * video_span / 255.0 + 16.0;
    } else {
      v = from == CameraBuffer::Range::Video ? (i - 128) * 255.0 / video_span + 128.0
                                             : (i - 128) * video_span / 255.0 + 128.0;
    }
    t[i] = to_byte(v);
  }
  return t;
}

}  // namespace

CameraBuffer::Range CameraBuffer::detector_range(iudl::ImageFormat format) {
  return format == iudl::NV21 ? Range::Full : Range::Video;
}

std::size_t CameraBuffer::frame_bytes(int width, int height, iudl::ImageFormat format) {
  if (width <= 0 || height <= 0) return 0;
  const std::size_t pixels = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
  switch (format) {
    case iudl::NV21:
    case iudl::NV12:
      if (width % 2 || height % 2) return 0;
      return pixels * 3 / 2;
    case iudl::RGBA:
      return pixels * 4;
    case iudl::BGR:
      return pixels * 3;
  }
  return pixels * 3;
}

std::vector<char> CameraBuffer::from_bgr(const cv::Mat& bgr, iudl::ImageFormat format, int& width, int& height) {
  cv::Mat src = bgr;
  if (is_420(format)) src = bgr(cv::Rect(0, 0, bgr.cols & ~1, bgr.rows & ~1));
  width = src.cols;
  height = src.rows;
  std::vector<char> out(frame_bytes(width, height, format));
  if (out.empty()) return out;
  const std::size_t y_bytes = static_cast<std::size_t>(width) * height;
  auto* bytes = reinterpret_cast<unsigned char*>(out.data());
  switch (format) {
    case iudl::NV21:
      encode_full_range(src, bytes, bytes + y_bytes, true);
      break;
    case iudl::NV12: {
      // OpenCV's video-range BT.601, the inverse of the conversion the detector decodes NV12 with.
      cv::Mat i420;
      cv::cvtColor(src, i420, cv::COLOR_BGR2YUV_I420);
      const std::size_t c_bytes = y_bytes / 4;
      const unsigned char* p = i420.ptr<unsigned char>();
      std::memcpy(bytes, p, y_bytes);
      const unsigned char* u = p + y_bytes;
      const unsigned char* v = u + c_bytes;
      for (std::size_t i = 0; i < c_bytes; ++i) {
        bytes[y_bytes + 2 * i] = u[i];
        bytes[y_bytes + 2 * i + 1] = v[i];
      }
      break;
    }
    case iudl::RGBA: {
      cv::Mat rgba(height, width, CV_8UC4, out.data());
      cv::cvtColor(src, rgba, cv::COLOR_BGR2RGBA);
      break;
    }
    case iudl::BGR: {
      cv::Mat dst(height, width, CV_8UC3, out.data());
      src.copyTo(dst);
      break;
    }
  }
  return out;
}

void CameraBuffer::convert_range(char* data, int width, int height, Range from, Range to) {
  if (from == to || width <= 0 || height <= 0) return;
  const std::array<unsigned char, 256> luma = range_table(true, from);
  const std::array<unsigned char, 256> chroma = range_table(false, from);
  auto* p = reinterpret_cast<unsigned char*>(data);
  const std::size_t y_bytes = static_cast<std::size_t>(width) * height;
  const std::size_t all = y_bytes * 3 / 2;
  for (std::size_t i = 0; i < y_bytes; ++i) p[i] = luma[p[i]];
  for (std::size_t i = y_bytes; i < all; ++i) p[i] = chroma[p[i]];
}

cv::Mat CameraBuffer::to_bgr(const char* data, int width, int height, iudl::ImageFormat format) {
  if (frame_bytes(width, height, format) == 0) return cv::Mat();
  void* p = const_cast<char*>(data);
  cv::Mat bgr;
  switch (format) {
    case iudl::NV21: {
      // OpenCV's full-range YCrCb conversion has the detector's own constants (it rounds where
      // the detector truncates, a level at most).
      const cv::Mat luma(height, width, CV_8UC1, p);
      const cv::Mat vu(height / 2, width / 2, CV_8UC2,
                       static_cast<char*>(p) + static_cast<std::size_t>(width) * height);
      cv::Mat vu_full;
      cv::resize(vu, vu_full, luma.size(), 0, 0, cv::INTER_NEAREST);
      cv::Mat planes[3] = {luma, cv::Mat(), cv::Mat()};
      cv::Mat vu_planes[2];
      cv::split(vu_full, vu_planes);
      planes[1] = vu_planes[0];  // Cr is V
      planes[2] = vu_planes[1];
      cv::Mat ycrcb;
      cv::merge(planes, 3, ycrcb);
      cv::cvtColor(ycrcb, bgr, cv::COLOR_YCrCb2BGR);
      break;
    }
    case iudl::NV12:
      cv::cvtColor(cv::Mat(height * 3 / 2, width, CV_8UC1, p), bgr, cv::COLOR_YUV2BGR_NV12);
      break;
    case iudl::RGBA:
      cv::cvtColor(cv::Mat(height, width, CV_8UC4, p), bgr, cv::COLOR_RGBA2BGR);
      break;
    case iudl::BGR:
      bgr = cv::Mat(height, width, CV_8UC3, p).clone();
      break;
  }
  return bgr;
}

}  // namespace scene_detect
