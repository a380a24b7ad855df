// Camera layouts made by the tool, decoded as the detector decodes them.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "CameraBuffer.h"
#include "image/nv21_converter.h"

using namespace scene_detect;

namespace {

// Largest difference of any channel of any pixel, and the share of channel values off by more
// than two levels.
struct Difference {
  double max = 0;
  double over_two = 0;
};

Difference difference(const cv::Mat& a, const cv::Mat& b) {
  cv::Mat d;
  cv::absdiff(a, b, d);
  Difference out;
  out.max = cv::norm(d, cv::NORM_INF);
  out.over_two = static_cast<double>(cv::countNonZero(d.reshape(1) > 2)) / static_cast<double>(d.total() * 3);
  return out;
}

// What the detector makes of an NV21 buffer: its own converter, as execute calls it.
cv::Mat detector_nv21(std::vector<char>& buffer, int width, int height) {
  return kav_arm_neon::nv21_convert_resize_rotate(buffer.data(), width, height, width, height, 0);
}

// Every colour of a 5-level grid over the cube, each filling a 2 x 2 block (so that chroma
// subsampling plays no part): the extremes of the range included.
cv::Mat colour_cube() {
  const int steps = 52;  // 0, 5, ..., 255
  const int blocks = steps * steps * steps;
  const int cols = 2 * 376;
  cv::Mat img(2 * ((blocks + 375) / 376), cols, CV_8UC3, cv::Scalar(0, 0, 0));
  for (int i = 0; i < blocks; ++i) {
    const cv::Vec3b c(static_cast<unsigned char>(5 * (i % steps)), static_cast<unsigned char>(5 * (i / steps % steps)),
                      static_cast<unsigned char>(5 * (i / steps / steps)));
    const int x = 2 * (i % 376);
    const int y = 2 * (i / 376);
    img(cv::Rect(x, y, 2, 2)).setTo(c);
  }
  return img;
}

// Smooth colour fields: every channel changes slowly across the picture; offset (0 to 255) lifts
// the first channel's start.
cv::Mat gradient(int width, int height, int offset) {
  cv::Mat img(height, width, CV_8UC3);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      img.at<cv::Vec3b>(y, x) = cv::Vec3b(static_cast<unsigned char>(offset + x * (255 - offset) / (width - 1)),
                                          static_cast<unsigned char>(y * 255 / (height - 1)),
                                          static_cast<unsigned char>(255 - (x + y) * 255 / (width + height - 2)));
    }
  }
  return img;
}

cv::Mat sample(const char* name) { return cv::imread(std::string(SCENE_DETECT_SAMPLES) + "/" + name + ".png"); }

}  // namespace

TEST(CameraBuffer, Nv21PicturesComeBackThroughTheDetectorsDecoder) {
  const struct {
    const char* what;
    cv::Mat picture;
  } cases[] = {
      {"colour cube", colour_cube()},
      {"gradient", gradient(320, 240, 0)},
      {"wide gradient, width not a multiple of 16", gradient(1000, 250, 100)},
  };
  for (const auto& c : cases) {
    ASSERT_FALSE(c.picture.empty()) << c.what;
    int w = 0;
    int h = 0;
    std::vector<char> nv21 = CameraBuffer::from_bgr(c.picture, iudl::NV21, w, h);
    const cv::Mat decoded = detector_nv21(nv21, w, h);
    ASSERT_EQ(decoded.size(), c.picture.size()) << c.what;
    const Difference d = difference(decoded, c.picture);
    EXPECT_LE(d.max, 2) << c.what;
  }
}

TEST(CameraBuffer, Nv21SamplesComeBackThroughTheDetectorsDecoder) {
  // Sharp edges lose colour to the 2 x 2 chroma blocks; everywhere else a level or two.
  for (const char* name : {"dark", "greenery", "night", "sky", "snow", "sunset"}) {
    const cv::Mat picture = sample(name);
    ASSERT_FALSE(picture.empty()) << name;
    int w = 0;
    int h = 0;
    std::vector<char> nv21 = CameraBuffer::from_bgr(picture, iudl::NV21, w, h);
    const Difference d = difference(detector_nv21(nv21, w, h), picture);
    std::printf("%s: max %.0f, over two levels %.4f%%\n", name, d.max, 100 * d.over_two);
    EXPECT_LT(d.over_two, 0.02) << name;
  }
}

TEST(CameraBuffer, VideoRangeDumpsAreConvertedToWhatTheDetectorDecodes) {
  // A video-range NV21 dump as encoders write it by default: OpenCV's BT.601 conversion with the
  // chroma pairs in V, U order.
  const cv::Mat picture = gradient(320, 240, 40);
  cv::Mat i420;
  cv::cvtColor(picture, i420, cv::COLOR_BGR2YUV_I420);
  const int w = picture.cols;
  const int h = picture.rows;
  const std::size_t y_bytes = static_cast<std::size_t>(w) * h;
  std::vector<char> dump(y_bytes * 3 / 2);
  const unsigned char* p = i420.ptr<unsigned char>();
  std::memcpy(dump.data(), p, y_bytes);
  for (std::size_t i = 0; i < y_bytes / 4; ++i) {
    dump[y_bytes + 2 * i] = static_cast<char>(p[y_bytes + y_bytes / 4 + i]);
    dump[y_bytes + 2 * i + 1] = static_cast<char>(p[y_bytes + i]);
  }
  std::vector<char> as_is = dump;
  const Difference unconverted = difference(detector_nv21(as_is, w, h), picture);
  EXPECT_GT(unconverted.max, 10) << "video range read as full range is visibly off";

  CameraBuffer::convert_range(dump.data(), w, h, CameraBuffer::Range::Video, CameraBuffer::Range::Full);
  const Difference converted = difference(detector_nv21(dump, w, h), picture);
  // Video range has fewer levels, and the dump was rounded once already.
  EXPECT_LE(converted.max, 4);
  std::printf("video-range dump: max %.0f unconverted, %.0f converted\n", unconverted.max, converted.max);

  // And back: full range to video range and again to full range moves no byte by more than one.
  std::vector<char> again = dump;
  CameraBuffer::convert_range(again.data(), w, h, CameraBuffer::Range::Full, CameraBuffer::Range::Video);
  CameraBuffer::convert_range(again.data(), w, h, CameraBuffer::Range::Video, CameraBuffer::Range::Full);
  const cv::Mat before(1, static_cast<int>(dump.size()), CV_8UC1, dump.data());
  const cv::Mat after(1, static_cast<int>(again.size()), CV_8UC1, again.data());
  EXPECT_LE(cv::norm(before, after, cv::NORM_INF), 1);
}

TEST(CameraBuffer, LayoutsDecodeInTheRangeTheDetectorExpects) {
  EXPECT_EQ(CameraBuffer::detector_range(iudl::NV21), CameraBuffer::Range::Full);
  EXPECT_EQ(CameraBuffer::detector_range(iudl::NV12), CameraBuffer::Range::Video);
  // NV12 goes through OpenCV's video-range conversion in the detector; the tool's drawing copy of
  // every layout is what the detector sees.
  const cv::Mat picture = gradient(320, 240, 7);
  for (iudl::ImageFormat f : {iudl::NV21, iudl::NV12}) {
    int w = 0;
    int h = 0;
    std::vector<char> buf = CameraBuffer::from_bgr(picture, f, w, h);
    cv::Mat seen;
    if (f == iudl::NV21) {
      seen = detector_nv21(buf, w, h);
    } else {
      cv::cvtColor(cv::Mat(h * 3 / 2, w, CV_8UC1, buf.data()), seen, cv::COLOR_YUV2BGR_NV12);
    }
    EXPECT_LE(difference(seen, picture).max, 3) << "format " << f;
    EXPECT_LE(difference(CameraBuffer::to_bgr(buf.data(), w, h, f), seen).max, 1) << "format " << f;
  }
}
