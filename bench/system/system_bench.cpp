// A whole frame of a 1920 x 1080 NV21 camera buffer through the detector in the standard mode, with
// networks that cost nothing (scripted models answering fixed outputs), for tagger versions 5, 8
// and 10;
// and the frame's parts on their own: the conversion, the upright 4:3 crop, the tagger, and the rest
// (post-rules and result records) as what is left of a frame after the first three.

#include <android/log.h>
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include "SceneDetectorImpl.h"
#include "iudl/SceneDetector.h"
#include "tagger/data_handler/data/data_factory.h"
#include "tagger/data_handler/data_handler.h"
#include "utils/image_utils.h"
#include "utils/nv21_converter.h"

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;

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

std::vector<char> camera_frame() {
  cv::Mat bgr(kHeight, kWidth, CV_8UC3);
  cv::randu(bgr, cv::Scalar(40, 40, 40), cv::Scalar(220, 220, 220));
  cv::Mat i420;
  cv::cvtColor(bgr, i420, cv::COLOR_BGR2YUV_I420);
  std::vector<char> nv21(static_cast<std::size_t>(kWidth) * kHeight * 3 / 2);
  std::memcpy(nv21.data(), i420.data, static_cast<std::size_t>(kWidth) * kHeight);
  const uchar* u = i420.data + kWidth * kHeight;
  const uchar* v = u + (kWidth / 2) * (kHeight / 2);
  for (int i = 0; i < (kWidth / 2) * (kHeight / 2); ++i) {
    nv21[static_cast<std::size_t>(kWidth) * kHeight + 2 * i] = static_cast<char>(v[i]);
    nv21[static_cast<std::size_t>(kWidth) * kHeight + 2 * i + 1] = static_cast<char>(u[i]);
  }
  return nv21;
}

std::atomic<int> g_reported{0};
void on_ready(bool, int) { ++g_reported; }

// One initialized detector per version, kept for the whole run.
struct Fixture {
  std::unique_ptr<iudl::SceneDetector> detector;
  std::vector<char> frame = camera_frame();
  std::string models;

  Fixture(const std::string& version_id, iudl::Version version) : models(install_models(version_id, version)) {
    __android_log_set_logger(drop_log);
    detector = std::make_unique<iudl::SceneDetector>();
    const int before = g_reported.load();
    if (detector->initialize(&on_ready, models.c_str(), iudl::OVX) != 1) throw std::runtime_error("init");
    for (int i = 0; i < 2000 && g_reported.load() == before; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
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

// The whole frame as the application calls it.
void BM_Execute(benchmark::State& state) {
  Fixture& f = fixture(static_cast<int>(state.range(0)));
  const int orientation = static_cast<int>(state.range(1));
  for (auto _ : state) {
    const int ok = f.detector->execute(f.frame.data(), kWidth, kHeight, orientation, iudl::NV21);
    if (ok != 1) state.SkipWithError("frame not tagged");
    benchmark::DoNotOptimize(ok);
  }
}

// NV21 to BGR, full size.
void BM_Convert(benchmark::State& state) {
  Fixture& f = fixture(5);
  for (auto _ : state) {
    cv::Mat bgr = kav_arm_neon::nv21_convert_resize_rotate(f.frame.data(), kWidth, kHeight, kWidth, kHeight, 0);
    benchmark::DoNotOptimize(bgr.data);
  }
}

// Upright rotation and the 4:3 crop of the converted frame.
void BM_RotateCrop(benchmark::State& state) {
  Fixture& f = fixture(5);
  const cv::Mat bgr = kav_arm_neon::nv21_convert_resize_rotate(f.frame.data(), kWidth, kHeight, kWidth, kHeight, 0);
  const int orientation = static_cast<int>(state.range(0));
  for (auto _ : state) {
    cv::Mat up = f.impl().preprocess_image(bgr, orientation);
    benchmark::DoNotOptimize(up.data);
  }
}

// The tagger on the prepared frame: networks (their input crops and resizes included), decoding,
// region selection, mapping and filtering.
void BM_Tagger(benchmark::State& state) {
  Fixture& f = fixture(static_cast<int>(state.range(0)));
  const cv::Mat bgr = kav_arm_neon::nv21_convert_resize_rotate(f.frame.data(), kWidth, kHeight, kWidth, kHeight, 0);
  const cv::Mat prepared = f.impl().preprocess_image(bgr, 0);
  // The tagger keeps its frame classification until cleared, as the frame loop does after each frame.
  std::vector<Entity> tags;
  for (auto _ : state) {
    tags.clear();
    f.impl().get_tags_from_tagger(prepared, tags);
    benchmark::DoNotOptimize(tags.data());
    state.PauseTiming();
    // A whole frame clears the tagger's per-frame state at its end; do the same outside the timing.
    f.impl().execute(bgr, 0);
    state.ResumeTiming();
  }
}

// The darkness test of the prepared frame.
void BM_DarknessTest(benchmark::State& state) {
  Fixture& f = fixture(5);
  const cv::Mat bgr = kav_arm_neon::nv21_convert_resize_rotate(f.frame.data(), kWidth, kHeight, kWidth, kHeight, 0);
  const cv::Mat prepared = f.impl().preprocess_image(bgr, 0);
  for (auto _ : state) {
    const bool dark = is_image_dark(prepared);
    benchmark::DoNotOptimize(dark);
  }
}

// The scene-only pass that the frame loop adds around the tagger: before it for the text-invalid
// check of versions 8 and 10, after it for the re-check of a Person result.
void BM_TaggerSceneOnly(benchmark::State& state) {
  Fixture& f = fixture(static_cast<int>(state.range(0)));
  const cv::Mat bgr = kav_arm_neon::nv21_convert_resize_rotate(f.frame.data(), kWidth, kHeight, kWidth, kHeight, 0);
  const cv::Mat prepared = f.impl().preprocess_image(bgr, 0);
  std::vector<Entity> tags;
  for (auto _ : state) {
    tags.clear();
    f.impl().get_tags_from_tagger(prepared, SCENE_ONLY, tags);
    benchmark::DoNotOptimize(tags.data());
    state.PauseTiming();
    f.impl().execute(bgr, 0);
    state.ResumeTiming();
  }
}

// The frame from the converted image on: rotation and crop, face tags, the tagger, post-rules and
// records. Minus BM_RotateCrop, BM_DarknessTest, BM_Tagger and the scene-only passes, what is left is
// the post-rules and the records.
void BM_ExecuteConverted(benchmark::State& state) {
  Fixture& f = fixture(static_cast<int>(state.range(0)));
  const cv::Mat bgr = kav_arm_neon::nv21_convert_resize_rotate(f.frame.data(), kWidth, kHeight, kWidth, kHeight, 0);
  for (auto _ : state) {
    const int ok = f.impl().execute(bgr, 0);
    benchmark::DoNotOptimize(ok);
  }
}

}  // namespace

BENCHMARK(BM_Execute)->ArgsProduct({{5, 8, 10}, {0, 90}})->ArgNames({"v", "orientation"})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Convert)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RotateCrop)->Arg(0)->Arg(90)->ArgName("orientation")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Tagger)->Arg(5)->Arg(8)->Arg(10)->ArgName("v")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DarknessTest)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TaggerSceneOnly)->Arg(5)->Arg(8)->Arg(10)->ArgName("v")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExecuteConverted)->Arg(5)->Arg(8)->Arg(10)->ArgName("v")->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
