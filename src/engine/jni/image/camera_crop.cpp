#include "image/camera_crop.h"

#include <algorithm>
#include <cstddef>

#include "image/image_utils.h"
#include "image/kernels/nv21_kernels.h"

namespace {

// A camera pixel position, and the step one crop column moves it by.
struct Walk {
  std::ptrdiff_t x, y, dx, dy;
};

// OpenCV's 4:2:0 to BGR arithmetic (BT.601, video range, 20-bit fixed point).
void nv12_pixel(unsigned char luma, unsigned char u, unsigned char v, unsigned char* bgr) {
  constexpr int kShift = 20;
  constexpr int kHalf = 1 << (kShift - 1);
  const int uu = static_cast<int>(u) - 128;
  const int vv = static_cast<int>(v) - 128;
  const int ruv = kHalf + 1673527 * vv;
  const int guv = kHalf - 852492 * vv - 409993 * uu;
  const int buv = kHalf + 2116026 * uu;
  const int y = std::max(0, static_cast<int>(luma) - 16) * 1220542;
  bgr[0] = cv::saturate_cast<unsigned char>((y + buv) >> kShift);
  bgr[1] = cv::saturate_cast<unsigned char>((y + guv) >> kShift);
  bgr[2] = cv::saturate_cast<unsigned char>((y + ruv) >> kShift);
}

}  // namespace

CameraCrop::CameraCrop(const char* buffer, int width, int height, iudl::ImageFormat format, int orientation)
    : format_(format), orientation_(orientation) {
  if (!is_frame_acceptable(buffer, width, height, format)) return;
  buffer_ = reinterpret_cast<const unsigned char*>(buffer);
  width_ = width;
  height_ = height;
  single_end_ = kav_arm_neon::detail::nv21_single_precision_end(width);
  const bool quarter = orientation == 90 || orientation == 270;
  rect_ = get_4_3_center_crop_rect(quarter ? cv::Size(height, width) : cv::Size(width, height));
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
        const unsigned char* uv = chroma + (yy / 2) * w + (x & ~static_cast<std::ptrdiff_t>(1));
        nv12_pixel(buffer_[yy * w + x], uv[0], uv[1], bgr);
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
