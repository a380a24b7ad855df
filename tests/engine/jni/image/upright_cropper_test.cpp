/*
 * Checks that UprightCropper, which goes from camera buffer to upright 4:3 image in one call,
 * gives the same pixels and the same rectangle as the separate steps chained in composed(). Seeded
 * random frames are run through both routes for a range of sizes, formats and orientations, and
 * first_difference must come back empty. Two further tests cover what a caller relies on between
 * calls: a crop still held is not overwritten by the next one, and a refused frame leaves both the
 * image and the rectangle empty.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include <opencv2/imgproc.hpp>

#include "image/image_utils.h"
#include "image/nv21_converter.h"
#include "image/upright_cropper.h"
#include "support/mat_difference.h"

namespace {

using iudl::ImageFormat;

// Gives 0 for a size the format refuses, so one value serves both as the length to allocate and as
// the sign to skip the case.
std::size_t buffer_bytes(int w, int h, ImageFormat format) {
  std::size_t bytes = 0;
  return frame_byte_count(w, h, format, bytes) ? bytes : 0;
}

// Random bytes, sized exactly to the frame so that a read past its end is caught by the address
// sanitizer build.
std::vector<char> random_frame(int w, int h, ImageFormat format, std::mt19937& rng) {
  std::vector<char> frame(buffer_bytes(w, h, format));
  // Drawn as int because the standard distribution is not defined for char; the cast keeps the bit
  // pattern, so 200 is stored as the byte 0xC8 whether char is signed or not.
  std::uniform_int_distribution<int> byte(0, 255);
  for (char& b : frame) b = static_cast<char>(byte(rng));
  return frame;
}

// How the frame loop made its image before: the whole frame converted, turned, cut to 4:3, then
// shrunk to even sides.
cv::Mat composed(char* buffer, int w, int h, ImageFormat format, int orientation, cv::Rect& rect) {
  // Passing the source size as the target size and 0 as the turn leaves only the colour conversion
  // of this call, so the turn is done by rotate_image for every format.
  const cv::Mat bgr = format == ImageFormat::NV21 ? kav_arm_neon::nv21_convert_resize_rotate(buffer, w, h, w, h, 0)
                                                  : get_bgr_mat_from_buffer(buffer, w, h, format);
  const cv::Mat upright = rotate_image(bgr, orientation);
  // The rectangle is in the upright image's coordinates and is taken before the shrink to even
  // sides: a 200 x 100 frame reports a 133-wide rectangle while its image is 132 wide.
  rect = get_4_3_center_crop_rect(upright);
  cv::Mat crop = upright(rect).clone();
  if (crop.cols % 2 != 0 || crop.rows % 2 != 0) {
    // A side of 1 would round down to 0, a size cv::resize rejects. The image is then empty, but
    // rect has already been set.
    if (crop.cols < 2 || crop.rows < 2) return cv::Mat();
    cv::Mat even;
    // The odd row or column is not cut off: the whole crop is interpolated onto the smaller grid,
    // 133 columns onto 132, so pixels across the full width can change.
    cv::resize(crop, even, cv::Size(crop.cols - crop.cols % 2, crop.rows - crop.rows % 2), 0, 0, cv::INTER_LINEAR);
    return even;
  }
  return crop;
}

using sd_test::first_difference;

// 45 and -90 are there so that angles outside the usual four are also treated just as rotate_image
// treats them.
const int kOrientations[] = {0, 90, 180, 270, 45, -90};

// Sizes for the NV21 blocks: odd multiples of 16, 16-column tails of every even length, rows below
// 16, both sides of 4:3 in landscape and portrait (the whole frame kept below it), crops starting on
// odd columns and inside a 16-column block (e.g. 200 x 100: a 133-column crop from column 33), and
// frames of many tiles whose last tile is partial in both directions.
const int kSizes[][2] = {{48, 36},   {80, 60},   {112, 84},  {176, 132},  {208, 90},   {90, 208},    {50, 38},
                         {54, 40},   {62, 46},   {200, 100}, {100, 200},  {198, 112},  {246, 98},    {8, 6},
                         {10, 14},   {14, 10},   {16, 2},    {2, 16},     {18, 18},    {34, 24},     {66, 32},
                         {130, 96},  {96, 130},  {132, 98},  {144, 108},  {320, 180},  {180, 320},   {322, 178},
                         {642, 480}, {480, 642}, {1000, 22}, {22, 1000},  {146, 100},  {100, 146},   {242, 180},
                         {180, 242}, {2, 2},     {4, 2},     {2, 4},      {6, 4},      {96, 80},     {80, 96},
                         {176, 144}, {130, 100}, {100, 130}, {1282, 722}, {722, 1282}, {1920, 1080}, {1080, 1920}};

TEST(UprightCropper, Nv21MatchesConvertTurnCropAndResizeOnRandomFrames) {
  std::mt19937 rng(14);
  // One cropper serves all sizes and orientations, so pixels or dimensions left from a larger or
  // differently turned frame would show up as a difference.
  UprightCropper cropper;
  for (const auto& s : kSizes) {
    const int w = s[0];
    const int h = s[1];
    std::vector<char> frame = random_frame(w, h, ImageFormat::NV21, rng);
    for (int orientation : kOrientations) {
      SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h) + " orientation " + std::to_string(orientation));
      cv::Rect want_rect;
      const cv::Mat want = composed(frame.data(), w, h, ImageFormat::NV21, orientation, want_rect);
      cv::Rect rect;
      const cv::Mat got = cropper.crop(frame.data(), w, h, ImageFormat::NV21, orientation, rect);
      EXPECT_EQ(rect, want_rect);
      EXPECT_EQ(first_difference(got, want), "");
    }
  }
}

TEST(UprightCropper, OtherFormatsMatchConvertTurnCropAndResize) {
  std::mt19937 rng(41);
  UprightCropper cropper;
  // The odd sizes reach the shrinking step: 9 x 9 is kept whole and becomes 8 x 8, while 1 x 5 is
  // too narrow to shrink and must give an empty image.
  const int sizes[][2] = {{48, 36}, {200, 100}, {100, 200}, {75, 31}, {31, 75}, {146, 100}, {9, 9}, {1, 5}};
  for (ImageFormat format : {ImageFormat::NV12, ImageFormat::RGBA, ImageFormat::BGR}) {
    for (const auto& s : sizes) {
      const int w = s[0];
      const int h = s[1];
      if (buffer_bytes(w, h, format) == 0) continue;  // odd sides have no YUV layout
      std::vector<char> frame = random_frame(w, h, format, rng);
      for (int orientation : kOrientations) {
        SCOPED_TRACE("format " + std::to_string(static_cast<int>(format)) + " " + std::to_string(w) + "x" +
                     std::to_string(h) + " orientation " + std::to_string(orientation));
        cv::Rect want_rect;
        const cv::Mat want = composed(frame.data(), w, h, format, orientation, want_rect);
        cv::Rect rect;
        const cv::Mat got = cropper.crop(frame.data(), w, h, format, orientation, rect);
        // Compared before the empty check, since the rectangle has to agree even when no image
        // comes out.
        EXPECT_EQ(rect, want_rect);
        if (want.empty()) {
          EXPECT_TRUE(got.empty());
        } else {
          EXPECT_EQ(first_difference(got, want), "");
        }
      }
    }
  }
}

TEST(UprightCropper, KeepsItsBuffersUnlessTheLastCropIsStillHeld) {
  std::mt19937 rng(7);
  UprightCropper cropper;
  std::vector<char> frame = random_frame(320, 180, ImageFormat::NV21, rng);
  cv::Rect rect;
  // Only the address is kept. The returned Mat dies at the end of this statement, so nothing
  // outside the cropper holds the pixels when the next call asks for a buffer.
  const unsigned char* first = cropper.crop(frame.data(), 320, 180, ImageFormat::NV21, 90, rect).data;
  EXPECT_EQ(cropper.crop(frame.data(), 320, 180, ImageFormat::NV21, 90, rect).data, first);

  const cv::Mat held = cropper.crop(frame.data(), 320, 180, ImageFormat::NV21, 90, rect);
  // A deep copy, because held shares its pixels with whatever buffer it came from; another Mat
  // header would change along with it and hide an overwrite.
  const cv::Mat copy = held.clone();
  // Different content is needed here: cropping the same frame again would write identical bytes
  // and prove nothing.
  std::vector<char> other = random_frame(320, 180, ImageFormat::NV21, rng);
  const cv::Mat next = cropper.crop(other.data(), 320, 180, ImageFormat::NV21, 90, rect);
  EXPECT_NE(next.data, held.data);
  EXPECT_EQ(first_difference(held, copy), "");
}

TEST(UprightCropper, RefusedFramesGiveAnEmptyImageAndAnEmptyRect) {
  UprightCropper cropper;
  std::vector<char> frame(64 * 48 * 3 / 2);
  struct Case {
    char* buffer;
    int w, h;
    ImageFormat format;
  } cases[] = {{nullptr, 64, 48, ImageFormat::NV21},      {frame.data(), 63, 48, ImageFormat::NV21},
               {frame.data(), 64, 0, ImageFormat::NV21},  {nullptr, 64, 48, ImageFormat::BGR},
               {frame.data(), 64, 47, ImageFormat::NV12}, {frame.data(), -2, 48, ImageFormat::RGBA}};
  for (const Case& c : cases) {
    // Starts non-empty so that the check below shows crop() cleared it, not that it was never
    // touched.
    cv::Rect rect(1, 2, 3, 4);
    EXPECT_TRUE(cropper.crop(c.buffer, c.w, c.h, c.format, 90, rect).empty());
    EXPECT_TRUE(rect.empty());
  }
}

}  // namespace
