/*
 * Checks cutting a detected box, widened by a margin, out of an image. get_expanded_image_crop
 * logs the box, expands and clamps it to the image, and copies the pixels into the caller's crop,
 * which it also returns. An empty image stops it after the first log line with crop unchanged.
 * Boxes use inclusive corners, so a box from 0 to 99 is 100 pixels wide.
 */
#include <gtest/gtest.h>

#include <climits>

#include <opencv2/imgproc.hpp>

#include "support/log_capture.h"
#include "tagger/utils/image_transformer.h"

namespace {

// Pixel values depend on row and column, so a crop shifted by a few pixels does not compare equal.
cv::Mat gradient(int rows, int cols) {
  cv::Mat m(rows, cols, CV_8UC3);
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < cols; ++c) m.at<cv::Vec3b>(r, c) = cv::Vec3b(r % 256, c % 256, (r + c) % 256);
  return m;
}

bool same(const cv::Mat& a, const cv::Mat& b) {
  // Size and type are compared first because cv::norm needs matching matrices; the short circuit
  // keeps it from throwing on a mismatch.
  return a.size() == b.size() && a.type() == b.type() && cv::norm(a, b, cv::NORM_INF) == 0;
}

TEST(ExpandedImageCrop, CutsTheExpandedBoxAndLogs) {
  sd_test::LogCapture log;
  cv::Mat image = gradient(1000, 1000);
  cv::Mat crop;
  const cv::Mat out = get_expanded_image_crop(image, Rectangle(100, 100, 299, 149), crop);
  // The returned matrix shares crop's buffer, so writing to one changes the other.
  EXPECT_EQ(out.data, crop.data);
  // The 200 x 50 box grows to 210 x 105: 5 columns on each side, 28 rows above and 27 below.
  EXPECT_TRUE(same(crop, image(cv::Rect(95, 72, 210, 105))));
  EXPECT_NE(crop.data, image.data);
  EXPECT_TRUE(crop.isContinuous());  // a copy, not a view into the frame
  EXPECT_TRUE(
      log.has("QK Debug: get_expanded_image_crop original croprect l:100, t:100, r:299, b:149, iw:1000, ih:1000"));
  EXPECT_TRUE(
      log.has("QK Debug: get_expanded_image_crop corrected croprect l:95, t:72, r:304, b:176, iw:1000, ih:1000"));
  EXPECT_TRUE(log.has("QK Debug: get_expanded_image_crop completed"));
  // rfind with position 0 matches only at the start, so this tests the prefix of the first
  // message.
  EXPECT_EQ(log.lines()[0].message.rfind("image_transformer: ", 0), 0u);
}

TEST(ExpandedImageCrop, EmptyImageLeavesCropUntouched) {
  sd_test::LogCapture log;
  cv::Mat crop(3, 3, CV_8UC3, cv::Scalar(1, 2, 3));
  // An unchanged data pointer shows that crop was not reallocated.
  uchar* before = crop.data;
  const cv::Mat out = get_expanded_image_crop(cv::Mat(), Rectangle(0, 0, 10, 10), crop);
  EXPECT_TRUE(out.empty());
  EXPECT_EQ(crop.data, before);
  EXPECT_TRUE(log.has("QK Debug: get_expanded_image_crop original croprect l:0, t:0, r:10, b:10, iw:0, ih:0"));
  EXPECT_FALSE(log.has("QK Debug: get_expanded_image_crop completed"));
}

TEST(ExpandedImageCrop, BoxesOutsideTheImageStayInside) {
  cv::Mat image = gradient(100, 100);
  const Rectangle boxes[] = {Rectangle(150, 150, 180, 180), Rectangle(-60, -60, -20, -20), Rectangle(90, -30, 200, 40),
                             Rectangle(0, 0, 99, 99),
                             // Corners bad metadata may bring: no overflow on the way.
                             Rectangle(INT_MIN, INT_MIN, INT_MAX, INT_MAX),
                             Rectangle(INT_MAX, INT_MAX, INT_MIN, INT_MIN), Rectangle(INT_MAX - 1, 0, INT_MAX, 10)};
  for (const Rectangle& box : boxes) {
    cv::Mat crop;
    const cv::Mat out = get_expanded_image_crop(image, box, crop);
    ASSERT_FALSE(out.empty()) << box.left << "," << box.top;
    EXPECT_LE(out.cols, 100);
    EXPECT_LE(out.rows, 100);
  }
  cv::Mat crop;
  EXPECT_TRUE(same(get_expanded_image_crop(image, Rectangle(0, 0, 99, 99), crop), image));
  get_expanded_image_crop(image, Rectangle(150, 150, 180, 180), crop);
  // A box wholly past the bottom right corner shrinks to the last pixel, not to an empty crop.
  EXPECT_TRUE(same(crop, image(cv::Rect(99, 99, 1, 1))));
  get_expanded_image_crop(image, Rectangle(INT_MIN, INT_MIN, INT_MAX, INT_MAX), crop);
  EXPECT_TRUE(same(crop, image));
}

TEST(ExpandedImageCrop, CropDoesNotAliasAViewItHeld) {
  // crop starts as a view of the image region it is about to receive: the result must still be
  // the original pixels, in a buffer of its own.
  cv::Mat image = gradient(200, 200);
  // A deep copy is needed for comparison, since a write through the view in crop would change
  // image as well.
  const cv::Mat original = image.clone();
  cv::Mat crop = image(cv::Rect(0, 0, 104, 104));
  get_expanded_image_crop(image, Rectangle(50, 50, 149, 149), crop);
  EXPECT_TRUE(same(image, original));
  EXPECT_TRUE(same(crop, original(cv::Rect(48, 48, 104, 104))));
}

}  // namespace
