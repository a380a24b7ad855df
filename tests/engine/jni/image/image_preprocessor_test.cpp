/*
 * Checks cropping and resizing of packed BGR frames against the same steps done with plain OpenCV
 * calls. Seeded random frames go in, and the expected image comes from a hand-computed rectangle,
 * so box expansion, resizing and float conversion are all pinned exactly. Corners are inclusive:
 * 79 and 59 are the last column and row of an 80 x 60 frame.
 */
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include <opencv2/imgproc.hpp>

#include "image/image_preprocessor.h"
#include "support/log_capture.h"

namespace {

cv::Mat random_bgr(int rows, int cols, unsigned seed) {
  cv::Mat m(rows, cols, CV_8UC3);
  std::mt19937 rng(seed);
  std::uniform_int_distribution<int> byte(0, 255);
  for (auto it = m.begin<cv::Vec3b>(); it != m.end<cv::Vec3b>(); ++it) *it = cv::Vec3b(byte(rng), byte(rng), byte(rng));
  return m;
}

// Size and type are compared first because cv::norm throws on mismatched inputs; a zero maximum
// difference then means equal in every channel.
bool same(const cv::Mat& a, const cv::Mat& b) {
  return a.size() == b.size() && a.type() == b.type() && cv::norm(a, b, cv::NORM_INF) == 0;
}

TEST(CropResizeBGR, WholeFrameBecomesFloatNetworkInputAndLogs) {
  // Must exist before the call whose lines it is to capture.
  sd_test::LogCapture log;
  cv::Mat frame = random_bgr(60, 80, 1);
  cv::Mat out;
  const cv::Mat ret = kavora::cropResizeBGR(reinterpret_cast<char*>(frame.data), 80, 60, 0, 0, 79, 59, 32, 24, out);
  ASSERT_EQ(out.type(), CV_32FC3);
  ASSERT_EQ(out.size(), cv::Size(32, 24));
  EXPECT_EQ(ret.data, out.data);

  cv::Mat resized;
  cv::resize(frame, resized, cv::Size(32, 24), 0, 0, cv::INTER_LINEAR);
  cv::Mat want;
  resized.convertTo(want, CV_32F);
  EXPECT_TRUE(same(out, want));

  const auto texts = log.texts();
  // Fatal, so the indexing below cannot run past a shorter list.
  ASSERT_EQ(texts.size(), 3u);
  EXPECT_EQ(texts[0], "RX Debug: cropResizeCvtColorBGR w:80, h:60, l:0, t:0, r:79, b:59, tw:32, th:24");
  EXPECT_EQ(texts[1], "QK Debug: cropResizeCvtColorBGR called");
  EXPECT_EQ(texts[2], "QK Debug: cropResizeCvtColorBGR completed");
  EXPECT_EQ(log.lines()[0].message.rfind("image_preprocessor: ", 0), 0u);
}

TEST(CropResizeBGR, WideWholeFrameKeepsItsShape) {
  // 3:1 is beyond the 2:1 aspect limit, but the frame edges cap the expanded box.
  cv::Mat frame = random_bgr(20, 60, 2);
  cv::Mat out;
  // The target equals the frame's size, so an uncut box leaves nothing to interpolate.
  kavora::cropResizeBGR(reinterpret_cast<char*>(frame.data), 60, 20, 0, 0, 59, 19, 60, 20, out);
  cv::Mat want;
  frame.convertTo(want, CV_32F);
  EXPECT_TRUE(same(out, want));
}

TEST(CropResizeBGR, ARegionIsExpandedBeforeResizing) {
  cv::Mat frame = random_bgr(1000, 1000, 3);
  cv::Mat out;
  kavora::cropResizeBGR(reinterpret_cast<char*>(frame.data), 1000, 1000, 100, 100, 299, 149, 16, 16, out);
  cv::Mat resized;
  // Columns 100 to 299 widen by 5 a side to 95 to 304, 210 wide; the height then grows to half of
  // that, 105, as rows 72 to 176.
  cv::resize(frame(cv::Rect(95, 72, 210, 105)), resized, cv::Size(16, 16), 0, 0, cv::INTER_LINEAR);
  cv::Mat want;
  resized.convertTo(want, CV_32F);
  EXPECT_TRUE(same(out, want));
}

TEST(GetCroppedImage, DeepCopyOfTheExpandedBox) {
  cv::Mat frame = random_bgr(1000, 1000, 4);
  const cv::Mat crop = kavora::get_cropped_image(frame, Rectangle(100, 100, 299, 149));
  ASSERT_EQ(crop.size(), cv::Size(210, 105));
  EXPECT_TRUE(same(crop, frame(cv::Rect(95, 72, 210, 105))));
  // Comes after the comparison above, which needs the original pixels.
  frame.setTo(cv::Scalar(0, 0, 0));
  EXPECT_GT(cv::norm(crop, cv::NORM_INF), 0);  // unaffected by the frame
}

// Both corners lie past the last index, 49, and the call must throw rather than return an empty
// image.
TEST(GetCroppedImage, BoxOutsideTheImageIsAnOpenCvError) {
  cv::Mat frame = random_bgr(50, 50, 5);
  EXPECT_THROW(kavora::get_cropped_image(frame, Rectangle(200, 200, 220, 220)), cv::Exception);
}

}  // namespace
