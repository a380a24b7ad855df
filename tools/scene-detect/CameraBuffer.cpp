#include "CameraBuffer.h"

#include <cstring>

#include <opencv2/imgproc.hpp>

namespace scene_detect {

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
  if (format == iudl::NV21 || format == iudl::NV12) {
    src = bgr(cv::Rect(0, 0, bgr.cols & ~1, bgr.rows & ~1));
  }
  width = src.cols;
  height = src.rows;
  std::vector<char> out(frame_bytes(width, height, format));
  if (out.empty()) return out;
  switch (format) {
    case iudl::NV21:
    case iudl::NV12: {
      cv::Mat i420;
      cv::cvtColor(src, i420, cv::COLOR_BGR2YUV_I420);
      const std::size_t y_bytes = static_cast<std::size_t>(width) * height;
      const std::size_t c_bytes = y_bytes / 4;
      const unsigned char* p = i420.ptr<unsigned char>();
      std::memcpy(out.data(), p, y_bytes);
      const unsigned char* u = p + y_bytes;
      const unsigned char* v = u + c_bytes;
      const bool v_first = format == iudl::NV21;
      for (std::size_t i = 0; i < c_bytes; ++i) {
        out[y_bytes + 2 * i] = static_cast<char>(v_first ? v[i] : u[i]);
        out[y_bytes + 2 * i + 1] = static_cast<char>(v_first ? u[i] : v[i]);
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

cv::Mat CameraBuffer::to_bgr(const char* data, int width, int height, iudl::ImageFormat format) {
  if (frame_bytes(width, height, format) == 0) return cv::Mat();
  void* p = const_cast<char*>(data);
  cv::Mat bgr;
  switch (format) {
    case iudl::NV21:
      cv::cvtColor(cv::Mat(height * 3 / 2, width, CV_8UC1, p), bgr, cv::COLOR_YUV2BGR_NV21);
      break;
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
