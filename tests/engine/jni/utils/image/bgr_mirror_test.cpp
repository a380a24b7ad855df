#include <gtest/gtest.h>

#include <random>
#include <vector>

#include <opencv2/core.hpp>

#include "utils/bgr_mirror.h"

namespace {

// Every width from 1 to 130 (the vector steps, 16 and 21 pixels, and the ends after them) and a
// camera crop's, against cv::flip, on buffers of exactly the row's size.
TEST(BgrMirror, SameBytesAsCvFlipAtEveryWidth) {
  std::mt19937 rng(3);
  std::uniform_int_distribution<int> byte(0, 255);
  std::vector<int> widths;
  for (int w = 1; w <= 130; ++w) widths.push_back(w);
  widths.push_back(1440);
  for (int w : widths) {
    std::vector<unsigned char> src(3 * static_cast<std::size_t>(w));
    for (unsigned char& b : src) b = static_cast<unsigned char>(byte(rng));
    std::vector<unsigned char> dst(src.size());
    mirror_bgr_pixels(src.data(), dst.data(), w);
    cv::Mat want;
    cv::flip(cv::Mat(1, w, CV_8UC3, src.data()), want, 1);
    EXPECT_EQ(dst, std::vector<unsigned char>(want.data, want.data + src.size())) << "width " << w;
  }
}

TEST(BgrMirror, ImagesAndViewsAsCvFlip) {
  cv::Mat parent(40, 70, CV_8UC3);
  cv::randu(parent, 0, 256);
  for (const cv::Mat& src : {parent, parent(cv::Rect(5, 3, 43, 20))}) {
    cv::Mat got;
    mirror_bgr(src, got);
    cv::Mat want;
    cv::flip(src, want, 1);
    ASSERT_EQ(got.size(), want.size());
    EXPECT_EQ(cv::norm(got, want, cv::NORM_INF), 0.0);
  }
  // Other pixel types take cv::flip itself.
  cv::Mat gray(9, 13, CV_8UC1);
  cv::randu(gray, 0, 256);
  cv::Mat got;
  mirror_bgr(gray, got);
  cv::Mat want;
  cv::flip(gray, want, 1);
  EXPECT_EQ(cv::norm(got, want, cv::NORM_INF), 0.0);
}

}  // namespace
