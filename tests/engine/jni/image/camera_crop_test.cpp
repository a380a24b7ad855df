#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "image/camera_crop.h"
#include "image/even_crop.h"
#include "image/image_utils.h"
#include "image/pair_cache.h"
#include "image/region_resizer.h"
#include "support/mat_difference.h"

namespace {

using iudl::ImageFormat;

// Random bytes, sized exactly to a 4:2:0 frame (either layout): a read past its end fails the
// address sanitizer build.
std::vector<char> random_yuv420(int w, int h, std::mt19937& rng) {
  std::vector<char> frame(static_cast<std::size_t>(w) * h * 3 / 2);
  std::uniform_int_distribution<int> byte(0, 255);
  for (char& b : frame) b = static_cast<char>(byte(rng));
  return frame;
}

// Lines (rows or columns) of a crop side of n that a grid reads: one at either end, the first two,
// the last two, every odd one, taps' pairs starting on odd lines, every third, a sparse 17th (for
// the chroma pairs converted alone), all, and a random subset; ascending, as grids ask.
std::vector<std::vector<int>> line_sets(int n, std::mt19937& rng) {
  std::vector<std::vector<int>> sets = {{0}, {n - 1}};
  if (n >= 2) sets.push_back({0, 1});
  if (n >= 2) sets.push_back({n - 2, n - 1});
  std::vector<int> odd, taps, third, sparse, all, some;
  for (int i = 0; i < n; ++i) {
    if (i % 2 == 1) odd.push_back(i);
    if (i % 4 == 1 || i % 4 == 2) taps.push_back(i);
    if (i % 3 == 0) third.push_back(i);
    if (i % 17 == 4) sparse.push_back(i);
    all.push_back(i);
    if (std::uniform_int_distribution<int>(0, 2)(rng) == 0) some.push_back(i);
  }
  for (std::vector<int>* s : {&odd, &taps, &third, &sparse, &all, &some}) {
    if (!s->empty()) sets.push_back(*s);
  }
  return sets;
}

// A grid read from the camera buffer a row pair (or a lone row of a pair) at a time is the grid of
// the crop's pixels converted one at a time. Frames: a single pair, no single-precision range at
// all (14), widths that are not a multiple of 16 (50, 322: two columns past the range), and one
// wide enough for the sparse reads (322). Half and quarter turns start the crop's lines on the
// frame's last (odd) row. Both layouts: NV12 pairs are converted (and kept) whole where a grid
// reads only one of their rows.
TEST(CameraCrop, GridsReadingLoneRowsOfPairsAreTheCropsPixels) {
  struct Size {
    int width, height;
  };
  const Size sizes[] = {{2, 2}, {14, 10}, {50, 28}, {66, 40}, {322, 242}};
  std::mt19937 rng(43);
  for (ImageFormat format : {ImageFormat::NV21, ImageFormat::NV12}) {
    for (const Size& size : sizes) {
      const std::vector<char> frame = random_yuv420(size.width, size.height, rng);
      for (int orientation : {0, 90, 180, 270}) {
        PairCache pairs;
        const CameraCrop direct(frame.data(), size.width, size.height, format, orientation);
        // One cache for all the grids of the crop, so later grids find rows and pairs that earlier
        // ones converted, over other columns.
        const CameraCrop cached(frame.data(), size.width, size.height, format, orientation, &pairs);
        const cv::Size crop = direct.size();
        ASSERT_FALSE(crop.empty());
        const auto row_sets = line_sets(crop.height, rng);
        const auto column_sets = line_sets(crop.width, rng);
        for (const std::vector<int>& rows : row_sets) {
          for (const std::vector<int>& columns : column_sets) {
            const std::size_t bytes = 3 * rows.size() * columns.size();
            std::vector<unsigned char> want(bytes);
            direct.CropPixels::grid(rows.data(), static_cast<int>(rows.size()), columns.data(),
                                    static_cast<int>(columns.size()), want.data());
            for (const CameraCrop* crop_pixels : {&direct, &cached}) {
              std::vector<unsigned char> got(bytes);
              crop_pixels->grid(rows.data(), static_cast<int>(rows.size()), columns.data(),
                                static_cast<int>(columns.size()), got.data());
              const auto at = std::mismatch(got.begin(), got.end(), want.begin()).first - got.begin();
              ASSERT_EQ(at, static_cast<std::ptrdiff_t>(bytes))
                  << (format == ImageFormat::NV12 ? "NV12 " : "NV21 ") << size.width << "x" << size.height
                  << " orientation " << orientation << (crop_pixels == &cached ? " cached" : "") << ": " << rows.size()
                  << " rows from " << rows.front() << ", " << columns.size() << " columns from " << columns.front()
                  << ": first difference at grid row " << at / 3 / static_cast<std::ptrdiff_t>(columns.size())
                  << " column " << at / 3 % static_cast<std::ptrdiff_t>(columns.size());
            }
          }
        }
      }
    }
  }
}

// A frame's network inputs made through one pair cache (each finding the rows the ones before it
// converted, over their columns) are those made without it, frame after frame in the same storage.
// 330 x 240 puts the crop's first camera column on an odd column at every orientation (5, or 75
// turned), so the kept pairs start inside a chroma pair.
TEST(CameraCrop, NetworkInputsThroughTheFramesPairCacheAreThoseWithout) {
  constexpr int kW = 330;
  constexpr int kH = 240;
  std::mt19937 rng(47);
  RegionResizer resizer;
  PairCache pairs;
  for (ImageFormat format : {ImageFormat::NV21, ImageFormat::NV12}) {
    for (int orientation : {0, 90, 180, 270}) {
      const std::vector<char> frame = random_yuv420(kW, kH, rng);
      const CameraCrop direct(frame.data(), kW, kH, format, orientation);
      const CameraCrop cached(frame.data(), kW, kH, format, orientation, &pairs);
      const EvenCrop even_direct(direct);
      const EvenCrop even_cached(cached);
      const cv::Rect whole(cv::Point(0, 0), even_direct.size());
      const cv::Rect part(whole.width / 5, whole.height / 3, whole.width / 2, whole.height / 2);
      struct Input {
        cv::Rect region;
        cv::Size size;
        bool mirrored;
      };
      const Input inputs[] = {{whole, {224, 224}, false}, {whole, {224, 224}, true}, {whole, {300, 300}, false},
                              {part, {224, 224}, false},  {part, {20, 15}, true},    {whole, {416, 416}, false}};
      for (const Input& in : inputs) {
        cv::Mat want;
        cv::Mat got;
        ASSERT_TRUE(resizer.to_float(even_direct, in.region, in.size, in.mirrored, want));
        ASSERT_TRUE(resizer.to_float(even_cached, in.region, in.size, in.mirrored, got));
        ASSERT_EQ(sd_test::first_difference(got, want), "")
            << (format == ImageFormat::NV12 ? "NV12" : "NV21") << " orientation " << orientation << ": " << in.region
            << " to " << in.size << (in.mirrored ? " mirrored" : "");
      }
    }
  }
}

}  // namespace
