#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include <opencv2/imgproc.hpp>

#include "image/image_utils.h"
#include "image/mat_crop.h"
#include "utils/debug_stdout.h"

namespace {

using iudl::ImageFormat;

TEST(FrameByteCount, SizesPerFormatAndRefusals) {
  struct Case {
    int w, h;
    ImageFormat format;
    bool ok;
    std::size_t bytes;
  } cases[] = {
      {640, 480, ImageFormat::NV21, true, 460800},
      {640, 480, ImageFormat::NV12, true, 460800},
      {640, 480, ImageFormat::RGBA, true, 1228800},
      {640, 480, ImageFormat::BGR, true, 921600},
      {5, 3, ImageFormat::BGR, true, 45},             // odd sides are fine when packed
      {5, 3, static_cast<ImageFormat>(7), true, 45},  // unknown formats count as BGR
      {641, 480, ImageFormat::NV21, false, 0},
      {640, 481, ImageFormat::NV12, false, 0},
      {0, 480, ImageFormat::BGR, false, 0},
      {640, -2, ImageFormat::RGBA, false, 0},
      {INT_MAX / 4 + 1, 2, ImageFormat::BGR, false, 0},  // a row too long to index with int
      {2, INT_MAX - 1, ImageFormat::NV21, false, 0},     // height + height / 2 rows overflow
  };
  for (const Case& c : cases) {
    std::size_t bytes = 12345;
    EXPECT_EQ(frame_byte_count(c.w, c.h, c.format, bytes), c.ok) << c.w << "x" << c.h << " " << int(c.format);
    EXPECT_EQ(bytes, c.ok ? c.bytes : 12345u) << c.w << "x" << c.h;
  }
  char b = 0;
  EXPECT_TRUE(is_frame_acceptable(&b, 2, 2, ImageFormat::NV21));
  EXPECT_FALSE(is_frame_acceptable(nullptr, 2, 2, ImageFormat::NV21));
  EXPECT_FALSE(is_frame_acceptable(&b, 3, 2, ImageFormat::NV21));
}

TEST(BgrFromBuffer, RgbaBecomesANewImage) {
  std::vector<unsigned char> rgba = {10, 20, 30, 255, 40, 50, 60, 0, 70, 80, 90, 1, 1, 2, 3, 4};
  const cv::Mat img = get_bgr_mat_from_buffer(reinterpret_cast<char*>(rgba.data()), 2, 2, ImageFormat::RGBA);
  ASSERT_EQ(img.rows, 2);
  ASSERT_EQ(img.cols, 2);
  ASSERT_EQ(img.type(), CV_8UC3);
  EXPECT_EQ(img.at<cv::Vec3b>(0, 0), cv::Vec3b(30, 20, 10));
  EXPECT_EQ(img.at<cv::Vec3b>(1, 1), cv::Vec3b(3, 2, 1));
  rgba[0] = 99;
  EXPECT_EQ(img.at<cv::Vec3b>(0, 0), cv::Vec3b(30, 20, 10));
}

TEST(BgrFromBuffer, Nv12AndNv21ReadTheirChromaOrder) {
  // A 2 x 2 frame: luma 100, one pair (200, 50).
  std::vector<unsigned char> yuv = {100, 100, 100, 100, 200, 50};
  const cv::Mat nv12 = get_bgr_mat_from_buffer(reinterpret_cast<char*>(yuv.data()), 2, 2, ImageFormat::NV12);
  const cv::Mat nv21 = get_bgr_mat_from_buffer(reinterpret_cast<char*>(yuv.data()), 2, 2, ImageFormat::NV21);
  ASSERT_EQ(nv12.size(), cv::Size(2, 2));
  ASSERT_EQ(nv21.size(), cv::Size(2, 2));
  // NV12: U = 200 (blue-heavy); NV21: V = 200 (red-heavy).
  const cv::Vec3b p12 = nv12.at<cv::Vec3b>(0, 0);
  const cv::Vec3b p21 = nv21.at<cv::Vec3b>(0, 0);
  EXPECT_GT(p12[0], p12[2]);
  EXPECT_GT(p21[2], p21[0]);
  yuv[4] = 0;
  EXPECT_EQ(nv12.at<cv::Vec3b>(1, 1), p12);  // a copy, not a view
}

TEST(BgrFromBuffer, Nv21IsViewedAsOneAndAHalfPlanesOfRows) {
  const int w = 640, h = 480;
  std::vector<unsigned char> yuv(static_cast<std::size_t>(w) * h * 3 / 2, 128);
  // The last chroma row: if the view were shorter, this would not reach the bottom pixels.
  for (int c = 0; c < w; c += 2) yuv[static_cast<std::size_t>(w) * (h + h / 2 - 1) + c] = 255;
  const cv::Mat img = get_bgr_mat_from_buffer(reinterpret_cast<char*>(yuv.data()), w, h, ImageFormat::NV21);
  ASSERT_EQ(img.rows, 480);
  ASSERT_EQ(img.cols, 640);
  EXPECT_GT(img.at<cv::Vec3b>(h - 1, 0)[2], 200);                     // strong V at the bottom: red
  EXPECT_EQ(img.at<cv::Vec3b>(0, 0)[2], img.at<cv::Vec3b>(0, 0)[0]);  // neutral chroma above
}

TEST(BgrFromBuffer, BgrAndUnknownFormatsShareTheBuffer) {
  for (ImageFormat f : {ImageFormat::BGR, static_cast<ImageFormat>(7)}) {
    std::vector<unsigned char> bgr(4 * 3 * 3, 5);
    const cv::Mat img = get_bgr_mat_from_buffer(reinterpret_cast<char*>(bgr.data()), 4, 3, f);
    ASSERT_EQ(img.type(), CV_8UC3);
    ASSERT_EQ(img.size(), cv::Size(4, 3));
    EXPECT_EQ(img.data, bgr.data());
    bgr[3 * (4 * 2 + 1) + 2] = 77;
    EXPECT_EQ(img.at<cv::Vec3b>(2, 1)[2], 77);
  }
}

TEST(BgrFromBuffer, RefusedFramesGiveAnEmptyImage) {
  std::vector<char> buf(64, 0);
  EXPECT_TRUE(get_bgr_mat_from_buffer(nullptr, 4, 4, ImageFormat::BGR).empty());
  EXPECT_TRUE(get_bgr_mat_from_buffer(nullptr, 4, 4, ImageFormat::NV21).empty());
  EXPECT_TRUE(get_bgr_mat_from_buffer(buf.data(), 3, 4, ImageFormat::NV12).empty());
  EXPECT_TRUE(get_bgr_mat_from_buffer(buf.data(), 4, 0, ImageFormat::RGBA).empty());
}

cv::Mat numbered(int rows, int cols) {
  cv::Mat m(rows, cols, CV_8UC3);
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < cols; ++c) m.at<cv::Vec3b>(r, c) = cv::Vec3b(r, c, r * cols + c);
  return m;
}

TEST(RotateImage, QuarterTurnsAreClockwiseAndOtherAnglesShare) {
  const cv::Mat img = numbered(2, 3);
  const cv::Mat r90 = rotate_image(img, 90);
  ASSERT_EQ(r90.size(), cv::Size(2, 3));
  EXPECT_EQ(r90.at<cv::Vec3b>(0, 0), img.at<cv::Vec3b>(1, 0));
  EXPECT_EQ(r90.at<cv::Vec3b>(0, 1), img.at<cv::Vec3b>(0, 0));
  const cv::Mat r180 = rotate_image(img, 180);
  EXPECT_EQ(r180.at<cv::Vec3b>(0, 0), img.at<cv::Vec3b>(1, 2));
  const cv::Mat r270 = rotate_image(img, 270);
  ASSERT_EQ(r270.size(), cv::Size(2, 3));
  EXPECT_EQ(r270.at<cv::Vec3b>(0, 0), img.at<cv::Vec3b>(0, 2));
  for (int angle : {0, 45, -90, 360}) EXPECT_EQ(rotate_image(img, angle).data, img.data) << angle;
}

TEST(CenterCrop, FourThirdsRegions) {
  struct Case {
    int rows, cols;
    cv::Rect want;
  } cases[] = {
      {1080, 1920, {240, 0, 1440, 1080}}, {1920, 1080, {0, 160, 1080, 1440}},  // a third of the excess above
      {480, 640, {0, 0, 640, 480}},                                            // exactly the float 4/3
      {640, 480, {0, 0, 480, 640}},       {100, 100, {0, 0, 100, 100}},       {3000, 4000, {0, 0, 4000, 3000}},
      {1081, 1440, {0, 0, 1440, 1081}},   {720, 1280, {160, 0, 960, 720}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(get_4_3_center_crop_rect(cv::Mat(c.rows, c.cols, CV_8UC3)), c.want) << c.cols << "x" << c.rows;
}

TEST(IsImageDark, ShareAndMeanBothDecide) {
  EXPECT_TRUE(is_image_dark(cv::Mat(100, 100, CV_8UC3, cv::Scalar(0, 0, 0))));
  EXPECT_TRUE(is_image_dark(cv::Mat(100, 100, CV_8UC3, cv::Scalar(19, 19, 19))));
  // Every pixel within the dark range, but a mean of exactly 20 is not below 20.
  EXPECT_FALSE(is_image_dark(cv::Mat(100, 100, CV_8UC3, cv::Scalar(20, 20, 20))));

  cv::Mat three_percent(100, 100, CV_8UC3, cv::Scalar(0, 0, 0));
  three_percent.rowRange(0, 3).setTo(cv::Scalar(30, 30, 30));
  EXPECT_FALSE(is_image_dark(three_percent));  // share 0.97

  cv::Mat one_percent(100, 100, CV_8UC3, cv::Scalar(0, 0, 0));
  one_percent.row(0).setTo(cv::Scalar(255, 255, 255));
  EXPECT_TRUE(is_image_dark(one_percent));  // share 0.99, mean 2.55

  // Share 0.99 but a mean of 20.09: not dark.
  cv::Mat bright_spot(100, 100, CV_8UC3, cv::Scalar(18, 18, 18));
  bright_spot.row(0).setTo(cv::Scalar(227, 227, 227));
  EXPECT_FALSE(is_image_dark(bright_spot));

  EXPECT_FALSE(is_image_dark(cv::Mat()));
}

// The decision spelled out with OpenCV: gray conversion, count of 0 to 20, mean.
bool dark_by_opencv(const cv::Mat& image) {
  cv::Mat gray;
  cv::cvtColor(image, gray, cv::COLOR_BGR2GRAY);
  cv::Mat low;
  cv::inRange(gray, cv::Scalar(0), cv::Scalar(20), low);
  cv::Scalar mean;
  cv::Scalar stddev;
  cv::meanStdDev(gray, mean, stddev);
  return static_cast<float>(cv::countNonZero(low)) / static_cast<float>(gray.total()) > 0.98 && mean[0] < 20.0;
}

TEST(IsImageDark, GrayIsOpenCvsForEveryColour) {
  cv::Mat all(4096, 4096, CV_8UC3);
  for (int i = 0; i < (1 << 24); ++i) {
    all.at<cv::Vec3b>(i >> 12, i & 4095) =
        cv::Vec3b(static_cast<uchar>(i), static_cast<uchar>(i >> 8), static_cast<uchar>(i >> 16));
  }
  cv::Mat gray;
  cv::cvtColor(all, gray, cv::COLOR_BGR2GRAY);
  int mismatches = 0;
  for (int i = 0; i < (1 << 24); ++i) {
    const cv::Vec3b& p = all.at<cv::Vec3b>(i >> 12, i & 4095);
    mismatches += gray_of_bgr(p[0], p[1], p[2]) != gray.at<uchar>(i >> 12, i & 4095) ? 1 : 0;
  }
  EXPECT_EQ(mismatches, 0);
}

TEST(IsImageDark, AgreesWithOpenCvAtAndAroundBothThresholds) {
  // 100 x 100 pixels: dark needs more than 9800 pixels at 0 to 20 and a sum below 200000.
  struct Case {
    const char* what;
    int bright;          // pixels above 20 ...
    uchar bright_value;  // ... with this gray value
    uchar dark_value;    // the others
    bool bright_at_end;  // in the last rows instead of the first
  } cases[] = {
      {"199 bright pixels: share 0.9801", 199, 255, 0, false},
      {"200 bright pixels: share 0.98 exactly", 200, 255, 0, false},
      {"201 bright pixels: share 0.9799", 201, 255, 0, true},
      {"199 bright pixels at the end", 199, 255, 0, true},
      {"mean just below 20", 100, 21, 19, false},
      {"all 20: mean 20", 0, 21, 20, false},
      {"mean just above 20 from the bright pixels", 150, 255, 17, true},
      {"mean just below 20 from the bright pixels", 150, 255, 16, true},
      {"gray 21 everywhere", 10000, 21, 0, false},
      {"gray 20 next to 21", 5000, 21, 20, true},
  };
  for (const Case& c : cases) {
    cv::Mat image(100, 100, CV_8UC3, cv::Scalar(c.dark_value, c.dark_value, c.dark_value));
    for (int i = 0; i < c.bright; ++i) {
      const int k = c.bright_at_end ? 9999 - i : i;
      image.at<cv::Vec3b>(k / 100, k % 100) = cv::Vec3b(c.bright_value, c.bright_value, c.bright_value);
    }
    EXPECT_EQ(is_image_dark(image), dark_by_opencv(image)) << c.what;
  }

  // Colours whose gray values straddle 20, in random mixtures of dark and lit shares, on
  // continuous images and on crops of a larger one.
  std::mt19937 rng(20);
  cv::Mat big(130, 170, CV_8UC3);
  int dark_seen = 0;
  for (int trial = 0; trial < 400; ++trial) {
    std::uniform_int_distribution<int> low(0, 23);
    std::uniform_int_distribution<int> any(0, 255);
    std::bernoulli_distribution lit(std::uniform_real_distribution<double>(0.0, 0.04)(rng));
    for (int r = 0; r < big.rows; ++r) {
      for (int c = 0; c < big.cols; ++c) {
        big.at<cv::Vec3b>(r, c) =
            lit(rng) ? cv::Vec3b(any(rng), any(rng), any(rng)) : cv::Vec3b(low(rng), low(rng), low(rng));
      }
    }
    const cv::Mat image = trial % 2 == 0 ? big : big(cv::Rect(trial % 17, trial % 13, 120, 90));
    const bool want = dark_by_opencv(image);
    dark_seen += want ? 1 : 0;
    EXPECT_EQ(is_image_dark(image), want) << "trial " << trial;
  }
  // The mixtures reach both answers.
  EXPECT_GT(dark_seen, 20);
  EXPECT_LT(dark_seen, 380);
}

// A gray sum of exactly 20 per pixel: OpenCV's mean (the sum times the reciprocal of the count)
// falls just below 20 for some counts and is 20 for others, and the decision follows it either way.
TEST(IsImageDark, AMeanOfExactlyTwentyIsDecidedAsOpenCvComputesIt) {
  const int sizes[][2] = {{6, 166}, {12, 166}, {26, 290}, {100, 100}, {166, 6}, {144, 108}};
  int dark_seen = 0;
  for (const auto& s : sizes) {
    for (int pairs : {0, 3}) {
      // Gray 20 everywhere, or with a few 21s balanced by as many 19s (still more than 98 % at most 20).
      cv::Mat image(s[1], s[0], CV_8UC3, cv::Scalar(20, 20, 20));
      for (int i = 0; i < pairs; ++i) {
        image.at<cv::Vec3b>(i, 0) = cv::Vec3b(21, 21, 21);
        image.at<cv::Vec3b>(image.rows - 1 - i, image.cols - 1) = cv::Vec3b(19, 19, 19);
      }
      const bool want = dark_by_opencv(image);
      dark_seen += want ? 1 : 0;
      EXPECT_EQ(is_image_dark(image), want) << s[0] << "x" << s[1] << " with " << pairs << " pairs";
    }
  }
  // Both kinds of count occur among the sizes.
  EXPECT_GT(dark_seen, 0);
  EXPECT_LT(dark_seen, 12);
}

// Crop pixels over an image that note the rows each grid call converts and the whole conversions.
class NotingCrop : public MatCrop {
 public:
  explicit NotingCrop(const cv::Mat& image) : MatCrop(image) {}
  void grid(const int* rows, int row_count, const int* columns, int column_count, unsigned char* bgr) const override {
    bands.emplace_back(rows, rows + row_count);
    MatCrop::grid(rows, row_count, columns, column_count, bgr);
  }
  cv::Mat pixels() const override {
    ++whole;
    return MatCrop::pixels();
  }
  mutable std::vector<std::vector<int>> bands;
  mutable int whole = 0;
};

// From crop pixels, every row is converted once, in bands in order, and no band starts after the
// row that decides: a lit frame converts only what it reads, and one left open after its first
// eighth is converted whole. 40 x 2000 pixels: up to 1600 may be bright (78400 / 80000 is 0.98 in
// double but above it in float), so the first 40 rows decide nothing and the first band is longer
// than the others.
TEST(IsImageDark, FromCropPixelsConvertsBandsUpToTheDecidingRow) {
  struct Case {
    const char* what;
    int dark_rows;     // the top rows at gray 5, the rest at gray 200 ...
    int deciding_row;  // ... decided lit at this row (-1: left open by the first eighth)
  } cases[] = {
      {"lit from the top: the first band", 0, 40},
      {"lit below 60 rows: two bands later", 60, 100},
      {"lit below 100 rows", 100, 140},
      {"lit below 240 rows: past the first eighth", 240, -1},
      {"dark throughout", 2000, -1},
  };
  for (const Case& c : cases) {
    cv::Mat image(2000, 40, CV_8UC3, cv::Scalar(200, 200, 200));
    image.rowRange(0, std::min(c.dark_rows, image.rows)).setTo(cv::Scalar(5, 5, 5));
    const NotingCrop crop(image);
    EXPECT_EQ(is_image_dark(crop), dark_by_opencv(image)) << c.what;
    EXPECT_EQ(crop.whole, c.deciding_row < 0 ? 1 : 0) << c.what;
    int next = 0;
    for (const std::vector<int>& band : crop.bands) {
      ASSERT_FALSE(band.empty()) << c.what;
      EXPECT_LE(band.front(), c.deciding_row < 0 ? 2000 / 8 - 1 : c.deciding_row) << c.what;
      for (int r : band) EXPECT_EQ(r, next++) << c.what;
    }
    EXPECT_GT(next, c.deciding_row) << c.what;
    EXPECT_GT(crop.bands.front().size(), 32u) << c.what;
  }
}

TEST(ValidateBounds, OrdersAndClipsCorners) {
  struct Case {
    Rectangle in;
    int w, h;
    int l, t, r, b;
  } cases[] = {
      {Rectangle(10, 20, 30, 40), 100, 100, 10, 20, 30, 40},
      {Rectangle(30, 40, 10, 20), 100, 100, 10, 20, 30, 40},  // swapped
      {Rectangle(-5, -7, 50, 60), 100, 100, 0, 0, 50, 60},
      {Rectangle(90, 95, 150, 120), 100, 100, 90, 95, 99, 99},
      {Rectangle(120, 130, 150, 160), 100, 100, 99, 99, 99, 99},
      {Rectangle(0, 0, 5, 5), 0, 0, 0, 0, -1, -1},  // zero stays zero, others go to -1
  };
  for (const Case& c : cases) {
    Rectangle box = c.in;
    validateBounds(box, c.w, c.h);
    EXPECT_EQ(box.left, c.l);
    EXPECT_EQ(box.top, c.t);
    EXPECT_EQ(box.right, c.r);
    EXPECT_EQ(box.bottom, c.b);
    EXPECT_EQ(box.width, c.r - c.l + 1);
    EXPECT_EQ(box.height, c.b - c.t + 1);
  }
}

class ExpandCropBox : public ::testing::Test {
 protected:
  void SetUp() override { kav_debug::set_stdout_enabled(true); }
  void TearDown() override { kav_debug::set_stdout_enabled(false); }
};

// A box of no height has no aspect to divide out: it is taken as the widest there is (and one of
// neither width nor height as neither wide nor tall, an inside-out one as tall), which is what
// the quotient gave on IEEE hardware, without dividing by zero.
TEST_F(ExpandCropBox, BoxesWithoutHeight) {
  struct Case {
    Rectangle in;
    int l, t, r, b;
  } cases[] = {
      {Rectangle(10, 20, 50, 20), 9, 9, 51, 30},
      {Rectangle(10, 20, 10, 20), 10, 20, 10, 20},
      {Rectangle(50, 20, 10, 20), 30, 20, 30, 20},
  };
  for (const Case& c : cases) {
    Rectangle box = c.in;
    testing::internal::CaptureStdout();
    expand_crop_box(box, 100, 100);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(box.left, c.l);
    EXPECT_EQ(box.top, c.t);
    EXPECT_EQ(box.right, c.r);
    EXPECT_EQ(box.bottom, c.b);
  }
}

TEST_F(ExpandCropBox, MarginsAndAspectCorrection) {
  struct Case {
    Rectangle in;
    int cols, rows;
    int l, t, r, b;
    std::string printed;
  } cases[] = {
      // Too wide: margins 5 and 1, then the height grows by the deficit 53 about the centre.
      {Rectangle(100, 100, 299, 149), 1000, 1000, 95, 72, 304, 176, "deficit:53\n"},
      // Too tall: margins 1 and 5, then the width grows by (99 - 150) + 209 / 2 = 53.
      {Rectangle(100, 100, 149, 299), 1000, 1000, 72, 95, 176, 304, "deficit:53\n"},
      // Square: only the margins.
      {Rectangle(100, 100, 199, 199), 1000, 1000, 98, 98, 201, 201, ""},
      // The whole frame: margins push it out, the clip brings it back unchanged.
      {Rectangle(0, 0, 639, 479), 640, 480, 0, 0, 639, 479, ""},
      // A 3:1 frame keeps its shape even though the aspect step ran.
      {Rectangle(0, 0, 299, 99), 300, 100, 0, 0, 299, 99, "deficit:53\n"},
  };
  for (const Case& c : cases) {
    Rectangle box = c.in;
    testing::internal::CaptureStdout();
    expand_crop_box(box, c.cols, c.rows);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(box.left, c.l);
    EXPECT_EQ(box.top, c.t);
    EXPECT_EQ(box.right, c.r);
    EXPECT_EQ(box.bottom, c.b);
    EXPECT_EQ(out, c.printed);
  }
}

}  // namespace

// Per-frame buffers are written again only when nothing else holds the last frame.
TEST(RotateImage, ReusesAnUnsharedBufferAndLeavesASharedOne) {
  cv::Mat img(48, 64, CV_8UC3, cv::Scalar(9, 8, 7));
  cv::Mat buffer;
  rotate_image(img, 90, buffer);
  const uchar* first = buffer.data;
  rotate_image(img, 270, buffer);
  EXPECT_EQ(buffer.data, first);
  const cv::Mat held = buffer;  // someone still holds the last frame
  rotate_image(img, 90, buffer);
  EXPECT_NE(buffer.data, first);
  EXPECT_EQ(held.data, first);
  EXPECT_EQ(held.at<cv::Vec3b>(0, 0), cv::Vec3b(9, 8, 7));
}
