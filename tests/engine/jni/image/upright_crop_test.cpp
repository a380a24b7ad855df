#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "image/frame_image.h"
#include "image/image_utils.h"
#include "image/upright_crop.h"
#include "image/upright_cropper.h"

namespace {

using iudl::ImageFormat;

// A frame whose pixels are dark (at most dark_max) but for a random share lit of them, with the
// chroma or colour bytes near neutral: the decisions fall on both sides of the thresholds.
std::vector<char> mixed_frame(int w, int h, ImageFormat format, double lit, int dark_max, std::mt19937& rng) {
  std::size_t bytes = 0;
  EXPECT_TRUE(frame_byte_count(w, h, format, bytes));
  std::vector<char> frame(bytes);
  std::uniform_real_distribution<double> share(0.0, 1.0);
  std::uniform_int_distribution<int> dark(0, dark_max);
  std::uniform_int_distribution<int> bright(60, 255);
  std::uniform_int_distribution<int> neutral(124, 132);
  const bool yuv = format == ImageFormat::NV21 || format == ImageFormat::NV12;
  const std::size_t luma = yuv ? static_cast<std::size_t>(w) * h : bytes;
  for (std::size_t i = 0; i < bytes; ++i) {
    const int v = i >= luma ? neutral(rng) : (share(rng) < lit ? bright(rng) : dark(rng));
    frame[i] = static_cast<char>(v);
  }
  return frame;
}

struct Frame {
  ImageFormat format;
  int width;
  int height;
};

// Darkness decided from the camera buffer is the decision over the converted crop, at and around
// both thresholds (lit shares about 2 %, means about 20), for every format and orientation.
TEST(UprightCrop, DarknessFromTheBufferIsThatOfTheConvertedCrop) {
  std::mt19937 rng(3);
  const Frame frames[] = {{ImageFormat::NV21, 64, 48},
                          {ImageFormat::NV12, 50, 28},
                          {ImageFormat::RGBA, 31, 27},
                          {ImageFormat::BGR, 40, 30}};
  int dark = 0;
  int lit = 0;
  for (const Frame& f : frames) {
    for (int orientation : {0, 90, 180, 270, 45}) {
      for (double share : {0.0, 0.005, 0.015, 0.02, 0.025, 0.05, 0.5}) {
        for (int dark_max : {16, 22, 30, 40}) {
          std::vector<char> frame = mixed_frame(f.width, f.height, f.format, share, dark_max, rng);
          UprightCropper cropper;
          cv::Rect rect;
          const cv::Mat image = cropper.crop(frame.data(), f.width, f.height, f.format, orientation, rect).clone();
          UprightCropper whole;
          const UprightCrop crop(frame.data(), f.width, f.height, f.format, orientation, whole);
          const bool want = is_image_dark(image);
          EXPECT_EQ(is_image_dark(crop), want)
              << static_cast<int>(f.format) << " " << orientation << " " << share << " " << dark_max;
          (want ? dark : lit) += 1;
        }
      }
    }
  }
  // Both answers are represented.
  EXPECT_GT(dark, 20);
  EXPECT_GT(lit, 20);
}

// The whole crop made from the buffer is the frame loop's image, and its parts and mirror image
// are those of the image.
TEST(UprightCrop, PixelsAndPartsAreThoseOfTheConvertedCrop) {
  std::mt19937 rng(4);
  for (int orientation : {0, 90, 180, 270, -90}) {
    std::vector<char> frame = mixed_frame(50, 28, ImageFormat::NV21, 0.5, 255, rng);
    UprightCropper cropper;
    cv::Rect rect;
    const cv::Mat image = cropper.crop(frame.data(), 50, 28, ImageFormat::NV21, orientation, rect).clone();
    UprightCropper converter;
    const FrameImage whole(
        std::make_shared<UprightCrop>(frame.data(), 50, 28, ImageFormat::NV21, orientation, converter));
    ASSERT_EQ(whole.size(), image.size());
    EXPECT_EQ(cv::norm(whole.pixels(), image, cv::NORM_INF), 0.0) << orientation;
    const cv::Rect part(3, 5, 11, 7);
    EXPECT_EQ(cv::norm(whole.region(part).pixels(), image(part), cv::NORM_INF), 0.0) << orientation;
    cv::Mat mirrored;
    cv::flip(image, mirrored, 1);
    EXPECT_EQ(cv::norm(whole.mirrored().pixels(), mirrored, cv::NORM_INF), 0.0) << orientation;
    // A part of the mirror image is the mirror image's part.
    EXPECT_EQ(cv::norm(whole.mirrored().region(part).pixels(), mirrored(part), cv::NORM_INF), 0.0) << orientation;
    EXPECT_TRUE(whole.region(cv::Rect(-1, 0, 4, 4)).empty());
    EXPECT_TRUE(whole.region(cv::Rect(image.cols - 3, 0, 4, 4)).empty());
  }
}

}  // namespace
