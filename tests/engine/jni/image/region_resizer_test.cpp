#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include <opencv2/imgproc.hpp>

#include "image/camera_crop.h"
#include "image/even_crop.h"
#include "image/image_utils.h"
#include "image/mat_crop.h"
#include "image/region_resizer.h"
#include "image/upright_cropper.h"
#include "support/mat_difference.h"

namespace {

using iudl::ImageFormat;

// Random bytes, sized exactly to the frame: a read past its end fails the address sanitizer build.
std::vector<char> random_frame(int w, int h, ImageFormat format, std::mt19937& rng) {
  std::size_t bytes = 0;
  EXPECT_TRUE(frame_byte_count(w, h, format, bytes));
  std::vector<char> frame(bytes);
  std::uniform_int_distribution<int> byte(0, 255);
  for (char& b : frame) b = static_cast<char>(byte(rng));
  return frame;
}

// The network input as it has been made: the region cut out of the frame loop's image, mirrored,
// resized and widened to float.
cv::Mat composed_input(const cv::Mat& image, const cv::Rect& region, cv::Size size, bool mirrored) {
  cv::Mat part = image(region);
  cv::Mat flipped;
  if (mirrored) {
    cv::flip(part, flipped, 1);
    part = flipped;
  }
  cv::Mat resized;
  cv::resize(part, resized, size, 0, 0, cv::INTER_LINEAR);
  cv::Mat out;
  resized.convertTo(out, CV_32F, 1, 0);
  return out;
}

using sd_test::first_difference;

struct Case {
  cv::Rect region;
  cv::Size size;
};

// Regions of an image of the given size: the whole of it (shrunk, enlarged, at its own size and
// halved exactly), tiny ones, ones against each edge and corner, and random ones.
std::vector<Case> cases_for(cv::Size image, std::mt19937& rng) {
  const int w = image.width;
  const int h = image.height;
  std::vector<Case> cases = {
      {{0, 0, w, h}, {7, 5}},
      {{0, 0, w, h}, {10, 6}},
      {{0, 0, w, h}, {w, h}},
      {{0, 0, w, h}, {w / 2, h / 2}},
      {{0, 0, w, h}, {w + 3, 2 * h + 1}},
      {{0, 0, 1, 1}, {3, 3}},
      {{w - 1, h - 2, 1, 2}, {5, 4}},
      {{w - 2, 0, 2, 1}, {1, 1}},
      {{w - 5, h - 3, 5, 3}, {11, 7}},
      {{0, 0, 9, 4}, {4, 9}},
      {{0, h - 4, w, 4}, {6, 2}},
      {{2, 2, 8, 6}, {4, 3}},
  };
  for (int i = 0; i < 4; ++i) {
    std::uniform_int_distribution<int> x(0, w - 1);
    std::uniform_int_distribution<int> y(0, h - 1);
    const int left = x(rng);
    const int top = y(rng);
    const int rw = std::uniform_int_distribution<int>(1, w - left)(rng);
    const int rh = std::uniform_int_distribution<int>(1, h - top)(rng);
    std::uniform_int_distribution<int> side(1, 40);
    cases.push_back({{left, top, rw, rh}, {side(rng), side(rng)}});
  }
  return cases;
}

struct Frame {
  ImageFormat format;
  int width;
  int height;
};

std::string name_of(const Frame& f, int orientation) {
  return "format " + std::to_string(static_cast<int>(f.format)) + " " + std::to_string(f.width) + "x" +
         std::to_string(f.height) + " orientation " + std::to_string(orientation);
}

// Every format (an unknown one is read as BGR), sides that make the 4:3 crop odd (50 x 28 gives
// 37 x 28; turned, 28 x 37), rows narrower than one block of the single-precision range (14) and
// with a double-precision tail (50), frames no longer than 4:3 (kept whole, odd sides).
const Frame kFrames[] = {
    {ImageFormat::NV21, 64, 48}, {ImageFormat::NV21, 50, 28}, {ImageFormat::NV21, 14, 10},
    {ImageFormat::NV21, 40, 30}, {ImageFormat::NV12, 64, 48}, {ImageFormat::NV12, 50, 28},
    {ImageFormat::NV12, 14, 10}, {ImageFormat::RGBA, 31, 27}, {ImageFormat::RGBA, 45, 20},
    {ImageFormat::BGR, 31, 27},  {ImageFormat::BGR, 33, 17},  {static_cast<ImageFormat>(7), 29, 22},
};

const int kOrientations[] = {0, 90, 180, 270, 45, -90};

TEST(RegionResizer, CameraBufferInputsEqualTheComposedOnes) {
  std::mt19937 rng(23);
  RegionResizer resizer;
  int compared = 0;
  for (const Frame& f : kFrames) {
    std::vector<char> frame = random_frame(f.width, f.height, f.format, rng);
    for (int orientation : kOrientations) {
      SCOPED_TRACE(name_of(f, orientation));
      UprightCropper cropper;
      cv::Rect rect;
      const cv::Mat image = cropper.crop(frame.data(), f.width, f.height, f.format, orientation, rect);
      ASSERT_FALSE(image.empty());
      // Each region read straight from the frame, and read from the frame's converted row pairs
      // as the inputs before it left them.
      PairCache pairs;
      const CameraCrop camera(frame.data(), f.width, f.height, f.format, orientation);
      const CameraCrop cached(frame.data(), f.width, f.height, f.format, orientation, &pairs);
      const EvenCrop even(camera);
      const EvenCrop even_cached(cached);
      ASSERT_EQ(camera.rect(), rect);
      ASSERT_EQ(even.size(), image.size());
      for (const Case& c : cases_for(image.size(), rng)) {
        for (bool mirrored : {false, true}) {
          SCOPED_TRACE("region " + std::to_string(c.region.x) + "," + std::to_string(c.region.y) + " " +
                       std::to_string(c.region.width) + "x" + std::to_string(c.region.height) + " to " +
                       std::to_string(c.size.width) + "x" + std::to_string(c.size.height) +
                       (mirrored ? " mirrored" : ""));
          cv::Mat out;
          ASSERT_TRUE(resizer.to_float(even, c.region, c.size, mirrored, out));
          const cv::Mat want = composed_input(image, c.region, c.size, mirrored);
          ASSERT_EQ(first_difference(out, want), "");
          ASSERT_TRUE(resizer.to_float(even_cached, c.region, c.size, mirrored, out));
          ASSERT_EQ(first_difference(out, want), "") << "from the row pairs";
          ++compared;
        }
      }
    }
  }
  EXPECT_EQ(compared, 12 * 6 * 16 * 2);
}

// Network-sized inputs of a frame wide enough for whole vector blocks in every pass.
TEST(RegionResizer, NetworkSizedInputsEqualTheComposedOnes) {
  std::mt19937 rng(5);
  RegionResizer resizer;
  for (ImageFormat format : {ImageFormat::NV21, ImageFormat::NV12}) {
    std::vector<char> frame = random_frame(320, 240, format, rng);
    for (int orientation : {0, 90}) {
      SCOPED_TRACE(name_of({format, 320, 240}, orientation));
      UprightCropper cropper;
      cv::Rect rect;
      const cv::Mat image = cropper.crop(frame.data(), 320, 240, format, orientation, rect);
      PairCache pairs;
      const CameraCrop camera(frame.data(), 320, 240, format, orientation, &pairs);
      const EvenCrop even(camera);
      const cv::Rect whole(0, 0, image.cols, image.rows);
      for (const Case& c : {Case{whole, {224, 224}}, Case{whole, {300, 300}}, Case{{37, 20, 101, 77}, {224, 224}}}) {
        for (bool mirrored : {false, true}) {
          cv::Mat out;
          ASSERT_TRUE(resizer.to_float(even, c.region, c.size, mirrored, out));
          ASSERT_EQ(first_difference(out, composed_input(image, c.region, c.size, mirrored)), "")
              << c.size.width << (mirrored ? " mirrored" : "");
        }
      }
    }
  }
}

TEST(RegionResizer, ImagesInputsEqualTheComposedOnes) {
  std::mt19937 rng(7);
  cv::Mat image(37, 53, CV_8UC3);
  cv::randu(image, 0, 256);
  const cv::Mat view = image(cv::Rect(3, 2, 41, 30));
  const MatCrop crop(view);
  RegionResizer resizer;
  for (const Case& c : cases_for(view.size(), rng)) {
    for (bool mirrored : {false, true}) {
      cv::Mat out;
      ASSERT_TRUE(resizer.to_float(crop, c.region, c.size, mirrored, out));
      EXPECT_EQ(first_difference(out, composed_input(view, c.region, c.size, mirrored)), "");
      cv::Mat bytes;
      ASSERT_TRUE(resizer.to_bytes(crop, c.region, c.size, mirrored, bytes));
      cv::Mat widened;
      bytes.convertTo(widened, CV_32F);
      EXPECT_EQ(first_difference(widened, out), "");
    }
  }
}

TEST(RegionResizer, RefusesRegionsOutsideTheCropAndEmptySizes) {
  cv::Mat image(12, 16, CV_8UC3, cv::Scalar(1, 2, 3));
  const MatCrop crop(image);
  RegionResizer resizer;
  cv::Mat out(2, 2, CV_32FC3, cv::Scalar(9, 9, 9));
  const cv::Rect bad[] = {{-1, 0, 4, 4},  {0, -1, 4, 4},  {13, 0, 4, 4}, {0, 9, 4, 4},
                          {16, 12, 1, 1}, {20, 20, 2, 2}, {0, 0, 0, 4},  {0, 0, 4, 0}};
  for (const cv::Rect& r : bad) {
    EXPECT_FALSE(resizer.to_float(crop, r, {4, 4}, false, out)) << r;
  }
  EXPECT_FALSE(resizer.to_float(crop, {0, 0, 4, 4}, {0, 4}, false, out));
  EXPECT_EQ(out.size(), cv::Size(2, 2));
  EXPECT_EQ(out.at<cv::Vec3f>(0, 0), cv::Vec3f(9, 9, 9));
  EXPECT_TRUE(resizer.to_float(crop, {12, 8, 4, 4}, {4, 4}, false, out));
}

TEST(CameraCrop, RefusedFramesAndOnePixelSidesAreEmpty) {
  std::vector<char> frame(6 * 4 * 3 / 2);
  EXPECT_TRUE(CameraCrop(nullptr, 6, 4, ImageFormat::NV21, 0).size().empty());
  EXPECT_TRUE(CameraCrop(frame.data(), 5, 4, ImageFormat::NV21, 0).size().empty());
  EXPECT_TRUE(CameraCrop(frame.data(), 0, 4, ImageFormat::BGR, 0).size().empty());
  std::vector<char> line(3 * 9);
  const CameraCrop one_row(line.data(), 9, 1, ImageFormat::BGR, 0);
  EXPECT_EQ(one_row.size(), cv::Size(1, 1));
  EXPECT_TRUE(EvenCrop(one_row).size().empty());
}

// Inputs that read a wide frame's rows sparsely (their columns' chroma pairs converted alone), up
// to its right edge, whose last two NV21 columns take the double-precision formulas (1010 = 63
// blocks of 16 and 2 more), in both 4:2:0 layouts.
TEST(RegionResizer, SparseReadsOfAWideFrameEqualTheComposedOnes) {
  std::mt19937 rng(17);
  RegionResizer resizer;
  for (ImageFormat format : {ImageFormat::NV21, ImageFormat::NV12}) {
    std::vector<char> frame = random_frame(1010, 760, format, rng);
    for (int orientation : {0, 90, 180, 270}) {
      SCOPED_TRACE(name_of({format, 1010, 760}, orientation));
      UprightCropper cropper;
      cv::Rect rect;
      const cv::Mat image = cropper.crop(frame.data(), 1010, 760, format, orientation, rect);
      const CameraCrop camera(frame.data(), 1010, 760, format, orientation);
      const EvenCrop even(camera);
      ASSERT_EQ(even.size(), image.size());
      const cv::Rect whole(0, 0, image.cols, image.rows);
      const cv::Rect corner(image.cols / 2, image.rows / 3, image.cols - image.cols / 2, image.rows - image.rows / 3);
      for (const Case& c :
           {Case{whole, {24, 24}}, Case{whole, {50, 37}}, Case{corner, {30, 30}}, Case{whole, {1, 1}}}) {
        for (bool mirrored : {false, true}) {
          cv::Mat out;
          ASSERT_TRUE(resizer.to_float(even, c.region, c.size, mirrored, out));
          ASSERT_EQ(first_difference(out, composed_input(image, c.region, c.size, mirrored)), "")
              << c.size.width << "x" << c.size.height << (mirrored ? " mirrored" : "");
        }
      }
    }
  }
}

}  // namespace
