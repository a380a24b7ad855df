// The quarter turn's transpose, the BGR mirror and the darkness decision's gray counts, each path
// of each family on its own, at the size of the frame loop's crop (1440 x 1080), one thread; and
// the whole darkness decision on camera frames, lit and dark, read straight from the buffer as the
// frame loop reads them. Run with repetitions and
// read the medians, e.g.
//   taskset -c 2 image_kernels_bench --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include <opencv2/core.hpp>

#include "image/bgr_mirror.h"
#include "image/image_utils.h"
#include "image/kernels/bgr_mirror_kernels.h"
#include "image/kernels/gray_stats_kernels.h"
#include "image/kernels/pixel_transpose_kernels.h"
#include "image/pair_cache.h"
#include "image/upright_crop.h"
#include "image/upright_cropper.h"

namespace {

constexpr int kCols = 1440;
constexpr int kRows = 1080;

// The tiles of the upright crop's quarter turn: 64 camera rows by 128 columns at a time.
constexpr int kTileRows = 64;
constexpr int kTileCols = 128;

cv::Mat random_image(int rows, int cols) {
  cv::Mat m(rows, cols, CV_8UC3);
  cv::randu(m, 0, 256);
  return m;
}

void set_pixels(benchmark::State& state) {
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kRows * kCols * 3);
  state.counters["Mpix/s"] =
      benchmark::Counter(static_cast<double>(kRows) * kCols * state.iterations() / 1e6, benchmark::Counter::kIsRate);
}

// A clockwise quarter turn of a kRows x kCols image, tile by tile as the crop does it: each tile's
// rows read bottom up into the turned image's rows.
void transpose_path(benchmark::State& state, kav_kernels::TransposeFn transpose) {
  // One spare row: the transpose reads a few bytes past a source row.
  const cv::Mat src = random_image(kRows + 1, kCols);
  cv::Mat dst(kCols, kRows, CV_8UC3);
  const std::ptrdiff_t down = static_cast<std::ptrdiff_t>(src.step);
  const std::ptrdiff_t step = static_cast<std::ptrdiff_t>(dst.step);
  for (auto _ : state) {
    for (int c = 0; c < kCols; c += kTileCols) {
      for (int r = 0; r < kRows; r += kTileRows) {
        const int rows = std::min(kTileRows, kRows - r);
        const int cols = std::min(kTileCols, kCols - c);
        transpose(src.ptr(r + rows - 1) + 3 * c, -down, dst.ptr(c) + 3 * (kRows - r - rows), step, rows, cols);
      }
    }
    benchmark::DoNotOptimize(dst.data);
    benchmark::ClobberMemory();
  }
  set_pixels(state);
}

void mirror_path(benchmark::State& state, kav_kernels::MirrorFn mirror) {
  const cv::Mat src = random_image(kRows, kCols);
  cv::Mat dst(kRows, kCols, CV_8UC3);
  for (auto _ : state) {
    for (int r = 0; r < kRows; ++r) mirror(src.ptr(r), dst.ptr(r), kCols);
    benchmark::DoNotOptimize(dst.data);
    benchmark::ClobberMemory();
  }
  set_pixels(state);
}

// Every row's gray counts, as the darkness decision takes them (it stops after the first rows of a
// lit frame; here the whole image is read, so that the figure is per pixel).
void gray_stats_path(benchmark::State& state, kav_kernels::GrayStatsFn stats) {
  const cv::Mat src = random_image(kRows, kCols);
  for (auto _ : state) {
    std::uint64_t bright = 0;
    for (int r = 0; r < kRows; ++r) bright += stats(src.ptr(r), kCols).bright;
    benchmark::DoNotOptimize(bright);
  }
  set_pixels(state);
}

// is_image_dark of the upright crop of a w x h NV21 frame at an orientation, with the frame's pair
// cache as the frame loop has it. Lit: random bytes (a few per cent of the pixels dark, decided
// within the first rows). Dark: luma 8, neutral chroma (read to the end).
void darkness_of_frame(benchmark::State& state, int w, int h, int orientation, bool lit) {
  std::vector<char> nv21(static_cast<std::size_t>(w) * h * 3 / 2, static_cast<char>(128));
  std::mt19937 rng(5);
  std::uniform_int_distribution<int> byte(0, 255);
  for (std::size_t i = 0; i < nv21.size(); ++i) {
    const bool luma = i < static_cast<std::size_t>(w) * h;
    if (lit)
      nv21[i] = static_cast<char>(byte(rng));
    else if (luma)
      nv21[i] = 8;
  }
  UprightCropper whole;
  PairCache pairs;
  bool dark = false;
  for (auto _ : state) {
    const UprightCrop crop(nv21.data(), w, h, iudl::ImageFormat::NV21, orientation, whole, &pairs);
    dark = is_image_dark(crop);
    benchmark::DoNotOptimize(dark);
  }
  if (dark == lit) state.SkipWithError("the frame was not decided as made");
}

// The public mirror (the fastest path, row by row), as the flip decorator calls it.
void mirror_bgr_image(benchmark::State& state) {
  const cv::Mat src = random_image(kRows, kCols);
  cv::Mat dst;
  mirror_bgr(src, dst);
  for (auto _ : state) {
    mirror_bgr(src, dst);
    benchmark::DoNotOptimize(dst.data);
    benchmark::ClobberMemory();
  }
  set_pixels(state);
}

// The paths are known only at run time, so the benchmarks are registered as the program starts.
const bool kRegistered = [] {
  const std::string size = "/" + std::to_string(kCols) + "x" + std::to_string(kRows);
  for (const auto& p : kav_kernels::transpose_paths()) {
    benchmark::RegisterBenchmark((std::string("transpose_path_") + p.name + size).c_str(), transpose_path, p.transpose)
        ->Unit(benchmark::kMillisecond);
  }
  for (const auto& p : kav_kernels::mirror_paths()) {
    benchmark::RegisterBenchmark((std::string("mirror_path_") + p.name + size).c_str(), mirror_path, p.mirror)
        ->Unit(benchmark::kMillisecond);
  }
  for (const auto& p : kav_kernels::gray_stats_paths()) {
    benchmark::RegisterBenchmark((std::string("gray_stats_path_") + p.name + size).c_str(), gray_stats_path, p.stats)
        ->Unit(benchmark::kMillisecond);
  }
  for (const auto& s : {std::make_pair(1920, 1080), std::make_pair(4000, 3000)}) {
    for (const bool lit : {true, false}) {
      for (const int o : {0, 90, 270}) {
        const std::string name = std::string(lit ? "darkness_lit/" : "darkness_dark/") + std::to_string(s.first) + "x" +
                                 std::to_string(s.second) + "/o" + std::to_string(o);
        benchmark::RegisterBenchmark(name.c_str(), darkness_of_frame, s.first, s.second, o, lit)
            ->Unit(benchmark::kMillisecond);
      }
    }
  }
  benchmark::RegisterBenchmark(("mirror_bgr" + size).c_str(), mirror_bgr_image)->Unit(benchmark::kMillisecond);
  return true;
}();

}  // namespace

BENCHMARK_MAIN();
