// NV21 to packed BGR at camera sizes, one thread. Run with repetitions and read the medians, e.g.
//   nv21_bench --benchmark_repetitions=15 --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include "image/kernels/nv12_kernels.h"
#include "image/kernels/nv21_kernels.h"
#include "image/nv12_span_converter.h"
#include "image/nv21_converter.h"

#if defined(SD_BENCH_WITH_LIBYUV)
#include <libyuv.h>
#endif

namespace {

struct Frame {
  int width;
  int height;
  std::vector<unsigned char> nv21;
  std::vector<unsigned char> bgr;

  Frame(int w, int h)
      : width(w), height(h), nv21(static_cast<std::size_t>(w) * h * 3 / 2), bgr(static_cast<std::size_t>(w) * h * 3) {
    std::mt19937 rng(42);
    std::uniform_int_distribution<int> byte(0, 255);
    for (auto& b : nv21) b = static_cast<unsigned char>(byte(rng));
  }
};

const int kSizes[][2] = {{640, 480}, {1920, 1080}, {4000, 3000}};

void finish(benchmark::State& state, const Frame& f) {
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(f.nv21.size() + f.bgr.size()));
  state.counters["Mpix/s"] = benchmark::Counter(static_cast<double>(f.width) * f.height * state.iterations() / 1e6,
                                                benchmark::Counter::kIsRate);
}

void path(benchmark::State& state, kav_arm_neon::detail::Nv21RowPairFn rows, int w, int h) {
  Frame f(w, h);
  for (auto _ : state) {
    kav_arm_neon::detail::nv21_convert_frame(f.nv21.data(), f.bgr.data(), w, h, rows);
    benchmark::DoNotOptimize(f.bgr.data());
    benchmark::ClobberMemory();
  }
  finish(state, f);
}

// The frame a row at a time by the one-row kernel, as the network inputs convert the rows they read
// without the other of their pair: what a pixel costs when its pair's chroma serves one row.
void row_path(benchmark::State& state, kav_arm_neon::detail::Nv21RowFn row, int w, int h) {
  Frame f(w, h);
  const int single_end = kav_arm_neon::detail::nv21_single_precision_end(w);
  const unsigned char* chroma = f.nv21.data() + static_cast<std::size_t>(w) * h;
  for (auto _ : state) {
    for (int r = 0; r < h; ++r) {
      const unsigned char* y = f.nv21.data() + static_cast<std::size_t>(r) * w;
      const unsigned char* vu = chroma + static_cast<std::size_t>(r / 2) * w;
      unsigned char* d = f.bgr.data() + 3 * static_cast<std::size_t>(r) * w;
      row(y, vu, d, 0, single_end);
      kav_arm_neon::detail::nv21_double_row(y, vu, d, single_end, w);
    }
    benchmark::DoNotOptimize(f.bgr.data());
    benchmark::ClobberMemory();
  }
  finish(state, f);
}

// One row pair of a frame w columns wide (its two luma rows and its chroma row as consecutive rows),
// the single-precision range only: the kernel itself, as the network inputs call it span by span.
// With every_block_float, every chroma pair is one (V 132, U 204) whose green term sends its block
// to the float form: what a frame costs at worst.
void pair_kernel(benchmark::State& state, kav_arm_neon::detail::Nv21RowPairFn rows, int w, bool every_block_float) {
  Frame f(w, 2);
  if (every_block_float) {
    for (int c = 0; c < w; c += 2) {
      f.nv21[2 * w + c] = 132;
      f.nv21[2 * w + c + 1] = 204;
    }
  }
  const unsigned char* y0 = f.nv21.data();
  unsigned char* d0 = f.bgr.data();
  const int single_end = kav_arm_neon::detail::nv21_single_precision_end(w);
  for (auto _ : state) {
    rows(y0, y0 + w, y0 + 2 * w, d0, d0 + 3 * w, 0, single_end);
    benchmark::DoNotOptimize(f.bgr.data());
    benchmark::ClobberMemory();
  }
  finish(state, f);
}

// One luma row with its chroma row, by the one-row kernel.
void row_kernel(benchmark::State& state, kav_arm_neon::detail::Nv21RowFn row, int w) {
  Frame f(w, 2);
  const unsigned char* y = f.nv21.data();
  const int single_end = kav_arm_neon::detail::nv21_single_precision_end(w);
  for (auto _ : state) {
    row(y, y + 2 * w, f.bgr.data(), 0, single_end);
    benchmark::DoNotOptimize(f.bgr.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 5 * w);
  state.counters["Mpix/s"] =
      benchmark::Counter(static_cast<double>(w) * state.iterations() / 1e6, benchmark::Counter::kIsRate);
}

void converter(benchmark::State& state, int w, int h) {
  Frame f(w, h);
  for (auto _ : state) {
    kav_arm_neon::ics_fconvert_nv21torgb_neon(f.nv21.data(), f.bgr.data(), w, h);
    benchmark::DoNotOptimize(f.bgr.data());
    benchmark::ClobberMemory();
  }
  finish(state, f);
}

// OpenCV's conversion of a frame of the layout `code` names (for a row pair, h = 2, a three-row
// image per call, as the NV12 span converter made before its kernels).
void opencv_cvtcolor(benchmark::State& state, int w, int h, int code) {
  Frame f(w, h);
  const cv::Mat yuv(h + h / 2, w, CV_8UC1, f.nv21.data());
  cv::Mat bgr(h, w, CV_8UC3, f.bgr.data());
  for (auto _ : state) {
    cv::cvtColor(yuv, bgr, code);
    benchmark::DoNotOptimize(bgr.data);
    benchmark::ClobberMemory();
  }
  finish(state, f);
}

#if defined(SD_BENCH_WITH_LIBYUV)
void libyuv_nv21torgb24(benchmark::State& state, int w, int h) {
  Frame f(w, h);
  const unsigned char* y = f.nv21.data();
  const unsigned char* vu = y + static_cast<std::size_t>(w) * h;
  for (auto _ : state) {
    libyuv::NV21ToRGB24(y, w, vu, w, f.bgr.data(), w * 3, w, h);
    benchmark::DoNotOptimize(f.bgr.data());
    benchmark::ClobberMemory();
  }
  finish(state, f);
}
#endif

// 64 bytes at a time with plain 16-byte moves. The C library's memcpy switches strategy with the
// size and at some frame sizes is slower than this on our machine, which would make a poor floor.
void copy_bytes(unsigned char* dst, const unsigned char* src, std::size_t n) {
  std::size_t i = 0;
  for (; i + 64 <= n; i += 64) {
    unsigned char block[64];
    std::memcpy(block, src + i, 64);
    std::memcpy(dst + i, block, 64);
  }
  std::memcpy(dst + i, src + i, n - i);
}

// What no converter can beat: read the NV21 bytes and write as many bytes as the BGR image has
// (twice the NV21 size, so the source is copied twice).
void memory_floor(benchmark::State& state, int w, int h) {
  Frame f(w, h);
  const std::size_t n = f.nv21.size();
  for (auto _ : state) {
    copy_bytes(f.bgr.data(), f.nv21.data(), n);
    copy_bytes(f.bgr.data() + n, f.nv21.data(), f.bgr.size() - n);
    benchmark::DoNotOptimize(f.bgr.data());
    benchmark::ClobberMemory();
  }
  finish(state, f);
}

void register_all() {
  cv::setNumThreads(0);  // single thread, like our converter
  for (int w : {1920, 4000}) {
    for (const auto& p : kav_arm_neon::detail::nv21_paths()) {
      benchmark::RegisterBenchmark((std::string("nv21_pair_kernel_") + p.name + "/" + std::to_string(w) + "x2").c_str(),
                                   pair_kernel, p.single_rows, w, false)
          ->Unit(benchmark::kMicrosecond);
      benchmark::RegisterBenchmark(
          (std::string("nv21_pair_kernel_every_block_float_") + p.name + "/" + std::to_string(w) + "x2").c_str(),
          pair_kernel, p.single_rows, w, true)
          ->Unit(benchmark::kMicrosecond);
      benchmark::RegisterBenchmark((std::string("nv21_row_kernel_") + p.name + "/" + std::to_string(w) + "x1").c_str(),
                                   row_kernel, p.single_row, w)
          ->Unit(benchmark::kMicrosecond);
    }
  }
  for (const auto& s : kSizes) {
    const int w = s[0];
    const int h = s[1];
    const std::string size = "/" + std::to_string(w) + "x" + std::to_string(h);
    for (const auto& p : kav_arm_neon::detail::nv21_paths()) {
      benchmark::RegisterBenchmark((std::string("nv21_path_") + p.name + size).c_str(), path, p.single_rows, w, h)
          ->Unit(benchmark::kMillisecond);
      benchmark::RegisterBenchmark((std::string("nv21_row_path_") + p.name + size).c_str(), row_path, p.single_row, w,
                                   h)
          ->Unit(benchmark::kMillisecond);
    }
    benchmark::RegisterBenchmark(("ics_fconvert_nv21torgb_neon" + size).c_str(), converter, w, h)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("opencv_cvtColor_YUV2BGR_NV21" + size).c_str(), opencv_cvtcolor, w, h,
                                 cv::COLOR_YUV2BGR_NV21)
        ->Unit(benchmark::kMillisecond);
#if defined(SD_BENCH_WITH_LIBYUV)
    benchmark::RegisterBenchmark(("libyuv_NV21ToRGB24" + size).c_str(), libyuv_nv21torgb24, w, h)
        ->Unit(benchmark::kMillisecond);
#endif
    benchmark::RegisterBenchmark(("memory_floor" + size).c_str(), memory_floor, w, h)->Unit(benchmark::kMillisecond);
  }
}

}  // namespace

// NV12: each path of the row-pair kernel against OpenCV's conversion of the same rows and against
// libyuv's, for one row pair at a time (1920 and 4000 columns, the widths the camera crop converts
// span by span) and for whole frames.
namespace {

const int kNv12PairWidths[] = {1920, 4000};

// One row pair of a frame: its two luma rows and its chroma row, as consecutive rows of width w.
void nv12_pair_path(benchmark::State& state, kav_kernels::Nv12RowPairFn rows, int w) {
  Frame f(w, 2);
  const unsigned char* y0 = f.nv21.data();
  unsigned char* d0 = f.bgr.data();
  for (auto _ : state) {
    rows(y0, y0 + w, y0 + 2 * w, d0, d0 + 3 * w, 0, w);
    benchmark::DoNotOptimize(f.bgr.data());
    benchmark::ClobberMemory();
  }
  finish(state, f);
}

// The span converter over whole row pairs of a frame, the path it chose in the label.
void nv12_frame_converter(benchmark::State& state, int w, int h) {
  Frame f(w, h);
  const Nv12SpanConverter convert(f.nv21.data(), w, h);
  const std::ptrdiff_t row_bytes = 3 * static_cast<std::ptrdiff_t>(w);
  for (auto _ : state) {
    for (int r = 0; r < h; r += 2) {
      unsigned char* d0 = f.bgr.data() + r * row_bytes;
      convert(r, 0, w, d0, d0 + row_bytes);
    }
    benchmark::DoNotOptimize(f.bgr.data());
    benchmark::ClobberMemory();
  }
  finish(state, f);
  state.SetLabel(kav_kernels::nv12_fastest_path().name);
}

#if defined(SD_BENCH_WITH_LIBYUV)
void nv12_libyuv(benchmark::State& state, int w, int h) {
  Frame f(w, h);
  const unsigned char* y = f.nv21.data();
  const unsigned char* uv = y + static_cast<std::size_t>(w) * h;
  for (auto _ : state) {
    libyuv::NV12ToRGB24(y, w, uv, w, f.bgr.data(), w * 3, w, h);
    benchmark::DoNotOptimize(f.bgr.data());
    benchmark::ClobberMemory();
  }
  finish(state, f);
}
#endif

const bool kNv12Registered = [] {
  for (int w : kNv12PairWidths) {
    const std::string size = "/" + std::to_string(w) + "x2";
    for (const auto& p : kav_kernels::nv12_paths()) {
      benchmark::RegisterBenchmark((std::string("nv12_pair_path_") + p.name + size).c_str(), nv12_pair_path, p.rows, w)
          ->Unit(benchmark::kMicrosecond);
    }
    benchmark::RegisterBenchmark(("nv12_pair_opencv_cvtColor" + size).c_str(), opencv_cvtcolor, w, 2,
                                 cv::COLOR_YUV2BGR_NV12)
        ->Unit(benchmark::kMicrosecond);
#if defined(SD_BENCH_WITH_LIBYUV)
    benchmark::RegisterBenchmark(("nv12_pair_libyuv_NV12ToRGB24" + size).c_str(), nv12_libyuv, w, 2)
        ->Unit(benchmark::kMicrosecond);
#endif
  }
  for (const auto& s : kSizes) {
    const int w = s[0];
    const int h = s[1];
    const std::string size = "/" + std::to_string(w) + "x" + std::to_string(h);
    benchmark::RegisterBenchmark(("nv12_frame_span_converter" + size).c_str(), nv12_frame_converter, w, h)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("nv12_frame_opencv_cvtColor" + size).c_str(), opencv_cvtcolor, w, h,
                                 cv::COLOR_YUV2BGR_NV12)
        ->Unit(benchmark::kMillisecond);
#if defined(SD_BENCH_WITH_LIBYUV)
    benchmark::RegisterBenchmark(("nv12_frame_libyuv_NV12ToRGB24" + size).c_str(), nv12_libyuv, w, h)
        ->Unit(benchmark::kMillisecond);
#endif
  }
  return true;
}();

}  // namespace

int main(int argc, char** argv) {
  register_all();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
