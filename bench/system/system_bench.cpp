// A whole frame of a camera buffer through the detector in the standard mode, with networks that
// cost nothing (scripted models answering fixed outputs), for tagger versions 5, 8 and 10, NV21 and
// NV12, orientations 0, 90, 180 and 270, at 1920 x 1080 and 4000 x 3000 (and 640 x 480 for NV21 at 0
// and 90); and the frame's parts on their own: the conversion, the upright 4:3 crop (from the camera
// buffer, and from a converted frame), the darkness test, the tagger, the taxonomy work.
//
// Every row also reports, as "x_libyuv", its time as a multiple of libyuv's NV21ToRGB24 of a frame
// of the same size, measured just before the row (median of 15 runs), so that one run shows the
// ratios; and "minflt" (minor page faults per iteration after a warm-up frame), which tells whether
// a frame still allocates and releases frame-sized buffers. The kernel paths the image code chose on
// this processor (one per kernel family) stand in the run's context and in the label of every whole
// frame row, so that each figure names the instruction sets that produced it. Run pinned to one core,
// e.g.
//   taskset -c 9 system_bench --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
// The whole frame, tagger, taxonomy and libyuv rows alone
//   (--benchmark_filter='BM_Execute|BM_Tagger/|BM_Libyuv|BM_Taxonomy')
// take 4.5 to 5 minutes on one EPYC core.

#include <android/log.h>
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <time.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include "core/SceneDetectorImpl.h"
#include "image/image_utils.h"
#include "image/kernels/bgr_mirror_kernels.h"
#include "image/kernels/gray_stats_kernels.h"
#include "image/kernels/kernel_paths.h"
#include "image/kernels/nv12_kernels.h"
#include "image/kernels/nv21_kernels.h"
#include "image/kernels/pixel_transpose_kernels.h"
#include "image/kernels/resize_rows_kernels.h"
#include "image/nv21_converter.h"
#include "image/upright_cropper.h"
#include "iudl/SceneDetector.h"
#include "tagger/filterer/image_tag/FGConstrainedImageTagFilterer.h"
#include "tagger/filterer/roi_tag/TextPeoplePersonVerifiedROITagFilterer.h"
#include "tagger/tag_mapper/DefaultMapper.h"
#include "tagger/tag_mapper/SuppressionConstrainedMapper.h"
#include "taxonomy/data/data_factory.h"
#include "taxonomy/data_handler.h"

#if defined(SD_BENCH_WITH_LIBYUV)
#include <libyuv.h>
#endif

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
const int kSizes[][2] = {{640, 480}, {1920, 1080}, {4000, 3000}};

// The engine logs every step; on the phone the lines go to the system log, here they are dropped
// (their formatting is still paid for).
void drop_log(const struct __android_logger_data*, const char*) {}

void write_file(const std::filesystem::path& path, const std::string& contents) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << contents;
}

std::string floats(const std::vector<float>& v) {
  return std::string(reinterpret_cast<const char*>(v.data()), v.size() * sizeof(float));
}

// Installed models for a version string: a classifier putting its weight on one Food baseline, and a
// detector finding one verified person (so the region branch classifies a region as well).
std::string install_models(const std::string& version_id, iudl::Version version) {
  char pattern[] = "/tmp/sd_bench_XXXXXX";
  if (mkdtemp(pattern) == nullptr) throw std::runtime_error("mkdtemp");
  const std::filesystem::path root(pattern);
  const DataHandler store(DataFactory::get_data(version));
  std::vector<float> prob(static_cast<std::size_t>(store.getBaseCount()), 0.0f);
  // The v7 and v8 classifiers deliver logits.
  const bool logits = version == iudl::V7 || version == iudl::V8;
  prob[static_cast<std::size_t>(store.getBaseIdsFromDisplay("Food").front())] = logits ? 30.0f : 1.0f;
  write_file(root / "ovx_classifier/prob.f32", floats(prob));
  write_file(root / "ovx_classifier/ovx_classifier.json",
             R"({"input":{"width":224,"height":224},"layers":{"prob":{"shape":[1,)" + std::to_string(prob.size()) +
                 R"(,1,1],"values":{"file":"prob.f32"}}}})");
  const std::vector<float> rows = {0, 2, 0.9f, 0.3f, 0.1f, 0.7f, 0.95f, 0, 3, 0.9f, 0.42f, 0.12f, 0.58f, 0.35f};
  write_file(root / "ovx_detector/detection_out.f32", floats(rows));
  // Version 10 reads the anchor-free layer; a layer too short for any box keeps its decoder idle.
  write_file(root / "ovx_detector/ovx_detector.json",
             R"({"input":{"width":300,"height":300},"layers":{)"
             R"("detection_out":{"shape":[1,1,2,7],"values":{"file":"detection_out.f32"}},)"
             R"("output":{"shape":[1,1,1,37],"values":{"fill":0}}}})");
  for (const char* m : {"ovx_classifier", "ovx_detector"}) {
    write_file(root / m / (std::string(m) + "_cnn.info"), R"({"version_id":")" + version_id + R"("})");
  }
  return root.string() + "/";
}

// A camera buffer of random colours (the same every run), in the NV21 or NV12 layout.
std::vector<char> camera_frame(int width, int height, iudl::ImageFormat format) {
  cv::Mat bgr(height, width, CV_8UC3);
  cv::setRNGSeed(14);
  cv::randu(bgr, cv::Scalar(40, 40, 40), cv::Scalar(220, 220, 220));
  cv::Mat i420;
  cv::cvtColor(bgr, i420, cv::COLOR_BGR2YUV_I420);
  const std::size_t luma = static_cast<std::size_t>(width) * height;
  std::vector<char> out(luma * 3 / 2);
  std::memcpy(out.data(), i420.data, luma);
  const uchar* u = i420.data + luma;
  const uchar* v = u + luma / 4;
  const bool vu = format == iudl::NV21;
  for (std::size_t i = 0; i < luma / 4; ++i) {
    out[luma + 2 * i] = static_cast<char>(vu ? v[i] : u[i]);
    out[luma + 2 * i + 1] = static_cast<char>(vu ? u[i] : v[i]);
  }
  return out;
}

// One buffer per size and layout, made once.
const std::vector<char>& frame_of(int width, int height, iudl::ImageFormat format) {
  static std::map<std::pair<long, int>, std::vector<char>> frames;
  auto key = std::make_pair(static_cast<long>(width) * 100000 + height, static_cast<int>(format));
  auto it = frames.find(key);
  if (it == frames.end()) it = frames.emplace(key, camera_frame(width, height, format)).first;
  return it->second;
}

double process_seconds() {
  timespec ts{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

long minor_faults() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_minflt;
}

// libyuv's NV21ToRGB24 of a frame of this size into a kept buffer: the median CPU time of 15 runs.
double reference_seconds(int width, int height) {
#if defined(SD_BENCH_WITH_LIBYUV)
  const std::vector<char>& frame = frame_of(width, height, iudl::NV21);
  static std::vector<uint8_t> out;
  out.resize(static_cast<std::size_t>(width) * height * 3);
  const auto* y = reinterpret_cast<const uint8_t*>(frame.data());
  const uint8_t* vu = y + static_cast<std::size_t>(width) * height;
  std::vector<double> runs;
  for (int i = 0; i < 16; ++i) {
    const double start = process_seconds();
    libyuv::NV21ToRGB24(y, width, vu, width, out.data(), width * 3, width, height);
    benchmark::DoNotOptimize(out.data());
    if (i > 0) runs.push_back(process_seconds() - start);  // the first one warms the buffer
  }
  std::sort(runs.begin(), runs.end());
  return runs[runs.size() / 2];
#else
  (void)width;
  (void)height;
  return 0.0;
#endif
}

// The path of every kernel family that the frame path uses, as the families choose them.
std::string kernel_paths() {
  return std::string("nv21=") + kav_arm_neon::detail::nv21_fastest_path().name +
         " nv12=" + kav_kernels::nv12_fastest_path().name + " mirror=" + kav_kernels::mirror_fastest_path().name +
         " transpose=" + kav_kernels::transpose_fastest_path().name +
         " resize=" + kav_kernels::resize_rows_fastest_path().name +
         " gray=" + kav_kernels::gray_stats_fastest_path().name;
}

std::atomic<int> g_reported{0};
void on_ready(bool, int) { ++g_reported; }

// One initialized detector per version, kept for the whole run.
struct Fixture {
  std::unique_ptr<iudl::SceneDetector> detector;
  std::string models;

  Fixture(const std::string& version_id, iudl::Version version) : models(install_models(version_id, version)) {
    __android_log_set_logger(drop_log);
    detector = std::make_unique<iudl::SceneDetector>();
    const int before = g_reported.load();
    if (detector->initialize(&on_ready, models.c_str(), iudl::OVX) != 1) throw std::runtime_error("init");
    for (int i = 0; i < 2000 && g_reported.load() == before; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    if (!detector->impl()->is_initialized()) throw std::runtime_error("models did not open");
  }
  ~Fixture() { std::filesystem::remove_all(models); }
  iudl::SceneDetector::SceneDetectorImpl& impl() { return *detector->impl(); }
};

// By tagger version: 5 (model "v5"), 8 (model "v7", the first with invalid-text handling) and
// 10 (model "v8", whose detector layout is the anchor-free one).
Fixture& fixture(int version) {
  static Fixture v5("v5", iudl::V5);
  if (version == 5) return v5;
  static Fixture v7("v7", iudl::V7);
  if (version == 8) return v7;
  static Fixture v8("v8", iudl::V8);
  return v8;
}

// Measures the row's reference before the loop and reports the ratio and the page faults after it.
class Report {
 public:
  Report(int width, int height) : reference_(reference_seconds(width, height)), faults_(minor_faults()) {}
  void finish(benchmark::State& state) const {
    const double iterations = static_cast<double>(state.iterations());
    state.counters["minflt"] = static_cast<double>(minor_faults() - faults_) / iterations;
    // A rate is divided by the row's CPU time; inverted, it is that time over iterations x reference.
    if (reference_ > 0.0) {
      state.counters["x_libyuv"] =
          benchmark::Counter(iterations * reference_, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    }
  }

 private:
  double reference_;
  long faults_;
};

// The whole frame as the application calls it: version, orientation, layout (0 NV21, 3 NV12; the
// iudl::ImageFormat values) and size.
void BM_Execute(benchmark::State& state) {
  Fixture& f = fixture(static_cast<int>(state.range(0)));
  const int orientation = static_cast<int>(state.range(1));
  const auto format = static_cast<iudl::ImageFormat>(state.range(2));
  const int width = static_cast<int>(state.range(3));
  const int height = static_cast<int>(state.range(4));
  std::vector<char> frame = frame_of(width, height, format);
  // The first frame of a size may allocate its buffers; the loop measures the frames after it.
  if (f.detector->execute(frame.data(), width, height, orientation, format) != 1) {
    state.SkipWithError("frame not tagged");
    return;
  }
  const Report report(width, height);
  for (auto _ : state) {
    const int ok = f.detector->execute(frame.data(), width, height, orientation, format);
    if (ok != 1) state.SkipWithError("frame not tagged");
    benchmark::DoNotOptimize(ok);
  }
  report.finish(state);
  state.SetLabel(kernel_paths());
}

// NV21 to BGR of the whole frame into a kept buffer.
void BM_Convert(benchmark::State& state) {
  const int width = static_cast<int>(state.range(0));
  const int height = static_cast<int>(state.range(1));
  std::vector<char> frame = frame_of(width, height, iudl::NV21);
  std::vector<unsigned char> bgr(static_cast<std::size_t>(width) * height * 3);
  auto* src = reinterpret_cast<unsigned char*>(frame.data());
  kav_arm_neon::ics_fconvert_nv21torgb_neon(src, bgr.data(), width, height);
  const Report report(width, height);
  for (auto _ : state) {
    kav_arm_neon::ics_fconvert_nv21torgb_neon(src, bgr.data(), width, height);
    benchmark::DoNotOptimize(bgr.data());
    benchmark::ClobberMemory();
  }
  report.finish(state);
}

// The frame loop's first step alone: the camera buffer to the upright, even-sided 4:3 crop, into
// the buffers kept from the previous frame (orientation, layout as in BM_Execute, size).
void BM_UprightCrop(benchmark::State& state) {
  const int orientation = static_cast<int>(state.range(0));
  const auto format = static_cast<iudl::ImageFormat>(state.range(1));
  const int width = static_cast<int>(state.range(2));
  const int height = static_cast<int>(state.range(3));
  std::vector<char> frame = frame_of(width, height, format);
  UprightCropper cropper;
  cv::Rect rect;
  cropper.crop(frame.data(), width, height, format, orientation, rect);
  const Report report(width, height);
  for (auto _ : state) {
    const cv::Mat crop = cropper.crop(frame.data(), width, height, format, orientation, rect);
    benchmark::DoNotOptimize(crop.data);
  }
  report.finish(state);
}

#if defined(SD_BENCH_WITH_LIBYUV)
// The reference itself, as a row of its own (its ratio is 1 up to the noise between two medians).
void BM_Libyuv_NV21ToRGB24(benchmark::State& state) {
  const int width = static_cast<int>(state.range(0));
  const int height = static_cast<int>(state.range(1));
  const std::vector<char>& frame = frame_of(width, height, iudl::NV21);
  std::vector<uint8_t> out(static_cast<std::size_t>(width) * height * 3);
  const auto* y = reinterpret_cast<const uint8_t*>(frame.data());
  const uint8_t* vu = y + static_cast<std::size_t>(width) * height;
  const Report report(width, height);
  for (auto _ : state) {
    libyuv::NV21ToRGB24(y, width, vu, width, out.data(), width * 3, width, height);
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  report.finish(state);
}
#endif

// The frame loop from a converted frame on: upright rotation and the 4:3 crop (a 1920 x 1080 NV21
// frame, converted before the loop).
void BM_RotateCrop(benchmark::State& state) {
  Fixture& f = fixture(5);
  const cv::Mat bgr = kav_arm_neon::nv21_convert_resize_rotate(
      const_cast<char*>(frame_of(kWidth, kHeight, iudl::NV21).data()), kWidth, kHeight, kWidth, kHeight, 0);
  const int orientation = static_cast<int>(state.range(0));
  f.impl().preprocess_image(bgr, orientation);
  const Report report(kWidth, kHeight);
  for (auto _ : state) {
    cv::Mat up = f.impl().preprocess_image(bgr, orientation);
    benchmark::DoNotOptimize(up.data);
  }
  report.finish(state);
}

cv::Mat prepared_frame(Fixture& f) {
  const cv::Mat bgr = kav_arm_neon::nv21_convert_resize_rotate(
      const_cast<char*>(frame_of(kWidth, kHeight, iudl::NV21).data()), kWidth, kHeight, kWidth, kHeight, 0);
  return f.impl().preprocess_image(bgr, 0).clone();
}

// The tagger on the prepared frame: networks (their input crops and resizes included), decoding,
// region selection, mapping and filtering.
void BM_Tagger(benchmark::State& state) {
  Fixture& f = fixture(static_cast<int>(state.range(0)));
  const cv::Mat prepared = prepared_frame(f);
  // The tagger keeps its frame classification until cleared, as the frame loop does after each frame.
  std::vector<Entity> tags;
  const Report report(kWidth, kHeight);
  for (auto _ : state) {
    tags.clear();
    f.impl().get_tags_from_tagger(prepared, tags);
    benchmark::DoNotOptimize(tags.data());
    state.PauseTiming();
    // A whole frame clears the tagger's per-frame state at its end; do the same outside the timing.
    f.impl().execute(prepared, 0);
    state.ResumeTiming();
  }
  report.finish(state);
}

// The darkness test of the prepared (lit) 1440 x 1080 crop.
void BM_DarknessTest(benchmark::State& state) {
  Fixture& f = fixture(5);
  const cv::Mat prepared = prepared_frame(f);
  const Report report(kWidth, kHeight);
  for (auto _ : state) {
    const bool dark = is_image_dark(prepared);
    benchmark::DoNotOptimize(dark);
  }
  report.finish(state);
}

// The same on a dark crop, which has to be read to its end.
void BM_DarknessTestDark(benchmark::State& state) {
  const cv::Mat dark_frame(1080, 1440, CV_8UC3, cv::Scalar(5, 5, 5));
  const Report report(kWidth, kHeight);
  for (auto _ : state) {
    const bool dark = is_image_dark(dark_frame);
    benchmark::DoNotOptimize(dark);
  }
  report.finish(state);
}

// The scene-only pass that the frame loop adds around the tagger: before it for the text-invalid
// check of versions 8 and 10, after it for the re-check of a Person result.
void BM_TaggerSceneOnly(benchmark::State& state) {
  Fixture& f = fixture(static_cast<int>(state.range(0)));
  const cv::Mat prepared = prepared_frame(f);
  std::vector<Entity> tags;
  const Report report(kWidth, kHeight);
  for (auto _ : state) {
    tags.clear();
    f.impl().get_tags_from_tagger(prepared, SCENE_ONLY, tags);
    benchmark::DoNotOptimize(tags.data());
    state.PauseTiming();
    f.impl().execute(prepared, 0);
    state.ResumeTiming();
  }
  report.finish(state);
}

// The taxonomy work of a version 8 frame alone, as a whole frame does it (counted under callgrind):
// the scene branch's mapping and filtering twice (the text-invalid pass and the tagger), one
// region's mapping and filtering once, on probabilities spread over every class. Its ratio is to
// libyuv at 1920 x 1080.
void BM_TaxonomyOfAFrame(benchmark::State& state) {
  auto store = std::make_shared<DataHandler>(DataFactory::get_data(iudl::V7));
  DefaultMapper scene_mapper(store);
  FGConstrainedImageTagFilterer scene_filterer(store, true);
  SuppressionConstrainedMapper region_mapper(store);
  TextPeoplePersonVerifiedROITagFilterer region_filterer(store);
  std::vector<float> probs(static_cast<std::size_t>(store->getBaseCount()));
  unsigned x = 12345u;
  float sum = 0.0f;
  for (float& p : probs) {
    x = x * 1664525u + 1013904223u;
    p = static_cast<float>(x >> 8) / 16777216.0f;
    sum += p;
  }
  for (float& p : probs) p /= sum;
  Entity region;
  region.object_label = "object";
  region.object_score = 0.9f;
  region.box = Rectangle(100, 100, 700, 700);
  auto region_entity = std::make_shared<Entity>(region);
  std::size_t kept = 0;
  const Report report(kWidth, kHeight);
  for (auto _ : state) {
    for (int pass = 0; pass < 2; ++pass) kept += scene_filterer.filter(scene_mapper.map(probs)).size();
    region_mapper.set_roi_entity(region_entity);
    region_filterer.set_image_dimensions(1440, 1080);
    region_filterer.set_roi_entities({region});
    kept += region_filterer.filter(region_mapper.map(probs)).size();
    benchmark::DoNotOptimize(kept);
  }
  report.finish(state);
}

}  // namespace

BENCHMARK(BM_Execute)
    ->ArgsProduct({{5, 8, 10}, {0, 90, 180, 270}, {iudl::NV21, iudl::NV12}, {1920}, {1080}})
    ->ArgsProduct({{5, 8, 10}, {0, 90}, {iudl::NV21}, {640}, {480}})
    ->ArgsProduct({{5, 8, 10}, {0, 90, 180, 270}, {iudl::NV21, iudl::NV12}, {4000}, {3000}})
    ->ArgNames({"v", "orientation", "format", "w", "h"})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Convert)
    ->Args({640, 480})
    ->Args({1920, 1080})
    ->Args({4000, 3000})
    ->ArgNames({"w", "h"})
    ->Unit(benchmark::kMillisecond);
#if defined(SD_BENCH_WITH_LIBYUV)
BENCHMARK(BM_Libyuv_NV21ToRGB24)
    ->Args({640, 480})
    ->Args({1920, 1080})
    ->Args({4000, 3000})
    ->ArgNames({"w", "h"})
    ->Unit(benchmark::kMillisecond);
#endif
BENCHMARK(BM_UprightCrop)
    ->ArgsProduct({{0, 90, 180, 270}, {iudl::NV21, iudl::NV12}, {1920}, {1080}})
    ->ArgsProduct({{0, 90, 270}, {iudl::NV21}, {4000}, {3000}})
    ->ArgNames({"orientation", "format", "w", "h"})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RotateCrop)->Arg(0)->Arg(90)->ArgName("orientation")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Tagger)->Arg(5)->Arg(8)->Arg(10)->ArgName("v")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TaxonomyOfAFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DarknessTest)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DarknessTestDark)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TaggerSceneOnly)->Arg(5)->Arg(8)->Arg(10)->ArgName("v")->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  // --kernel_isa=NAME: the image kernels no wider than NAME ("avx2" on an AVX-512 processor measures
  // what an AVX2-only one runs). OpenCV's own dispatch is narrowed by its OPENCV_CPU_DISABLE, e.g.
  // AVX512F,AVX512-COMMON,AVX512-SKX,AVX512-CNL,AVX512-CLX,AVX512-ICL,AVX512CD,AVX512BW,AVX512DQ,AVX512VL.
  int kept = 1;
  for (int i = 1; i < argc; ++i) {
    const char* flag = "--kernel_isa=";
    if (std::strncmp(argv[i], flag, std::strlen(flag)) == 0) {
      if (!kav_kernels::limit_kernel_isa(argv[i] + std::strlen(flag))) {
        std::fprintf(stderr, "system_bench: unknown instruction set in %s\n", argv[i]);
        return 1;
      }
      continue;
    }
    argv[kept++] = argv[i];
  }
  argc = kept;
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::AddCustomContext("kernel_paths", kernel_paths());
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
