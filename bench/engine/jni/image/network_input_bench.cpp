// The library's own pixel work for one lit camera frame of a v8-like tagger, before the networks
// run: the darkness decision and four network inputs (the whole crop at 224 x 224, its mirror image
// at 224 x 224, the whole crop at 300 x 300 and a region at 224 x 224). "composed" makes them as the
// frame loop did (the crop converted and turned whole, the whole crop mirrored, each input cut out
// and resized); "direct" resizes each input from the camera buffer. libyuv's NV21ToRGB24 of the same
// frame is the reference. Run pinned with repetitions and read the medians, e.g.
//   taskset -c 9 network_input_bench --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include <opencv2/core.hpp>

#include "image/bgr_mirror.h"
#include "image/image_preprocessor.h"
#include "image/image_utils.h"
#include "image/region_resizer.h"
#include "image/upright_crop.h"
#include "image/upright_cropper.h"

#if defined(SD_BENCH_WITH_LIBYUV)
#include <libyuv.h>
#endif

namespace {

struct Frame {
  int width;
  int height;
  std::vector<char> nv21;

  Frame(int w, int h) : width(w), height(h), nv21(static_cast<std::size_t>(w) * h * 3 / 2) {
    std::mt19937 rng(42);
    std::uniform_int_distribution<int> byte(0, 255);
    for (auto& b : nv21) b = static_cast<char>(byte(rng));
  }
};

// The region input: the middle 40 % of the crop each way.
cv::Rect region_of(cv::Size crop) {
  return cv::Rect(crop.width * 3 / 10, crop.height * 3 / 10, crop.width * 4 / 10, crop.height * 4 / 10);
}

void composed(benchmark::State& state, int w, int h, int orientation) {
  Frame f(w, h);
  UprightCropper cropper;
  cv::Mat mirror;
  cv::Mat input;
  for (auto _ : state) {
    cv::Rect rect;
    const cv::Mat crop = cropper.crop(f.nv21.data(), w, h, iudl::ImageFormat::NV21, orientation, rect);
    benchmark::DoNotOptimize(is_image_dark(crop));
    mirror_bgr(crop, mirror);
    char* pixels = reinterpret_cast<char*>(crop.data);
    const cv::Rect r = region_of(crop.size());
    kavora::cropResizeBGR(pixels, crop.cols, crop.rows, 0, 0, crop.cols - 1, crop.rows - 1, 224, 224, input);
    kavora::cropResizeBGR(reinterpret_cast<char*>(mirror.data), crop.cols, crop.rows, 0, 0, crop.cols - 1,
                          crop.rows - 1, 224, 224, input);
    kavora::cropResizeBGR(pixels, crop.cols, crop.rows, 0, 0, crop.cols - 1, crop.rows - 1, 300, 300, input);
    kavora::cropResizeBGR(pixels, crop.cols, crop.rows, r.x, r.y, r.x + r.width - 1, r.y + r.height - 1, 224, 224,
                          input);
    benchmark::DoNotOptimize(input.data);
  }
}

void direct(benchmark::State& state, int w, int h, int orientation) {
  Frame f(w, h);
  RegionResizer resizer;
  UprightCropper whole;
  PairCache pairs;
  cv::Mat input;
  for (auto _ : state) {
    const UprightCrop crop(f.nv21.data(), w, h, iudl::ImageFormat::NV21, orientation, whole, &pairs);
    benchmark::DoNotOptimize(is_image_dark(crop));
    const cv::Rect whole(cv::Point(0, 0), crop.size());
    // The region's box is widened as the network input's is.
    const cv::Rect r = region_of(crop.size());
    Rectangle box(r.x, r.y, r.x + r.width - 1, r.y + r.height - 1);
    expand_crop_box(box, whole.width, whole.height);
    const cv::Rect expanded(box.left, box.top, box.right - box.left + 1, box.bottom - box.top + 1);
    resizer.to_float(crop, whole, {224, 224}, false, input);
    resizer.to_float(crop, whole, {224, 224}, true, input);
    resizer.to_float(crop, whole, {300, 300}, false, input);
    resizer.to_float(crop, expanded, {224, 224}, false, input);
    benchmark::DoNotOptimize(input.data);
  }
}

#if defined(SD_BENCH_WITH_LIBYUV)
void libyuv_nv21torgb24(benchmark::State& state, int w, int h) {
  Frame f(w, h);
  std::vector<unsigned char> bgr(static_cast<std::size_t>(w) * h * 3);
  const auto* y = reinterpret_cast<const unsigned char*>(f.nv21.data());
  for (auto _ : state) {
    libyuv::NV21ToRGB24(y, w, y + static_cast<std::size_t>(w) * h, w, bgr.data(), w * 3, w, h);
    benchmark::DoNotOptimize(bgr.data());
  }
}
#endif

const int kSizes[][2] = {{1920, 1080}, {4000, 3000}};

int register_all() {
  for (const auto& s : kSizes) {
    const int w = s[0];
    const int h = s[1];
    const std::string size = "/" + std::to_string(w) + "x" + std::to_string(h);
#if defined(SD_BENCH_WITH_LIBYUV)
    benchmark::RegisterBenchmark(("libyuv_NV21ToRGB24" + size).c_str(), libyuv_nv21torgb24, w, h)
        ->Unit(benchmark::kMillisecond);
#endif
    for (int o : {0, 90}) {
      const std::string name = size + "/o" + std::to_string(o);
      benchmark::RegisterBenchmark(("composed" + name).c_str(), composed, w, h, o)->Unit(benchmark::kMillisecond);
      benchmark::RegisterBenchmark(("direct" + name).c_str(), direct, w, h, o)->Unit(benchmark::kMillisecond);
    }
  }
  return 0;
}

const int registered = register_all();

}  // namespace

BENCHMARK_MAIN();
