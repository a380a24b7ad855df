// Per-frame cost of the detector decoders on layers of the shipped models' sizes.
#include <android/log.h>
#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <vector>

#include "net/DecodeBoxesSSD.h"
#include "net/Decoder_ridediri.h"
#include "net/Nms_ssd.h"
#include "net/ObjectDetector_utils.h"
#include "net/ssd_priors.h"

namespace {

// Width of a score row: column 0 is the background, columns 1 to 4 are the object classes.
constexpr int kSsdClasses = 5;

// Synthetic location and score layers, one row per prior: four offsets in loc, kSsdClasses raw
// scores in conf. The seed is fixed, so each benchmark that builds one works on the same numbers
// and their times can be compared.
struct SsdLayers {
  std::vector<float> loc;
  std::vector<float> conf;
  SsdLayers() : loc(SSD_PRIOR_COUNT * 4), conf(SSD_PRIOR_COUNT * kSsdClasses) {
    std::mt19937 rng(7);
    std::normal_distribution<float> offset(0.0f, 1.0f);
    std::normal_distribution<float> logit(0.0f, 1.0f);
    for (float& v : loc) v = offset(rng);
    for (int i = 0; i < SSD_PRIOR_COUNT; ++i) {
      float* row = conf.data() + i * kSsdClasses;
      row[0] = 4.0f + logit(rng);  // background dominates most priors
      for (int c = 1; c < kSsdClasses; ++c) row[c] = logit(rng);
    }
    // A few hundred priors around some objects score high, as on a busy frame.
    std::uniform_int_distribution<int> prior(0, SSD_PRIOR_COUNT - 1);
    std::uniform_int_distribution<int> cls(1, kSsdClasses - 1);
    // Draws can hit the same entry twice, so 400 is an upper bound. A raised score near 6 beats a
    // background near 4: with the other three at 0, softmax gives about 403 / (403 + 55 + 3) =
    // 0.87.
    for (int k = 0; k < 400; ++k) conf[prior(rng) * kSsdClasses + cls(rng)] = 6.0f + logit(rng);
  }
};

// Times both steps together, the corner table and its conversion to centre form. The table is
// static, so it takes no stack space and each round refills the same memory.
void BM_SsdPriorTable(benchmark::State& state) {
  static float corners[SSD_PRIOR_COUNT][4];
  for (auto _ : state) {
    build_ssd_prior_corners(corners);
    std::vector<std::vector<float>> centre = mean_center_prior_data(corners);
    benchmark::DoNotOptimize(centre.data());
  }
}
BENCHMARK(BM_SsdPriorTable)->Unit(benchmark::kMicrosecond);

void BM_SsdDecode(benchmark::State& state) {
  SsdLayers layers;
  // Called ahead of the timed loop, so that anything it sets up on first use is not charged to the
  // first iteration.
  prior_boxes();
  for (auto _ : state) {
    std::vector<SSDBox> boxes = DecodeBoxesSSD::decode(Tensor2D<float>(layers.loc.data(), false, SSD_PRIOR_COUNT, 4));
    benchmark::DoNotOptimize(boxes.data());
  }
  // Items are priors, so the reported rate is priors per second, not frames.
  state.SetItemsProcessed(state.iterations() * SSD_PRIOR_COUNT);
}
BENCHMARK(BM_SsdDecode)->Unit(benchmark::kMicrosecond);

// The suppression turns the score layer into probabilities in place, so each round starts from a
// fresh copy of it; BM_SsdScoreCopy measures that copy alone.
void BM_SsdDecodeAndNms(benchmark::State& state) {
  SsdLayers layers;
  std::vector<float> conf(layers.conf.size());
  prior_boxes();
  size_t kept = 0;
  for (auto _ : state) {
    std::memcpy(conf.data(), layers.conf.data(), conf.size() * sizeof(float));
    std::vector<SSDBox> boxes = DecodeBoxesSSD::decode(Tensor2D<float>(layers.loc.data(), false, SSD_PRIOR_COUNT, 4));
    std::vector<std::vector<float>> dets =
        NMS_SSD::nms(boxes, Tensor2D<float>(conf.data(), false, SSD_PRIOR_COUNT, kSsdClasses), kSsdClasses);
    // The input is the same each round, so the count of the last round stands for them all.
    kept = dets.size();
    benchmark::DoNotOptimize(dets.data());
  }
  state.counters["kept"] = static_cast<double>(kept);
}
BENCHMARK(BM_SsdDecodeAndNms)->Unit(benchmark::kMicrosecond);

// The score half of the suppression on its own: softmax in place, then a class index per prior.
// The restoring copy is inside the timing; subtract BM_SsdScoreCopy to get the net cost.
void BM_SsdSoftmaxAndClasses(benchmark::State& state) {
  SsdLayers layers;
  std::vector<float> conf(layers.conf.size());
  for (auto _ : state) {
    std::memcpy(conf.data(), layers.conf.data(), conf.size() * sizeof(float));
    Tensor2D<float> view(conf.data(), false, SSD_PRIOR_COUNT, kSsdClasses);
    softmax(view, kSsdClasses);
    std::vector<int> index = get_classification_index(view, kSsdClasses);
    benchmark::DoNotOptimize(index.data());
  }
}
BENCHMARK(BM_SsdSoftmaxAndClasses)->Unit(benchmark::kMicrosecond);

void BM_SsdScoreCopy(benchmark::State& state) {
  SsdLayers layers;
  std::vector<float> conf(layers.conf.size());
  for (auto _ : state) {
    std::memcpy(conf.data(), layers.conf.data(), conf.size() * sizeof(float));
    benchmark::DoNotOptimize(conf.data());
  }
}
BENCHMARK(BM_SsdScoreCopy)->Unit(benchmark::kMicrosecond);

constexpr int kAfClasses = 5;
// A row holds the class scores first, then 32 box distribution values.
constexpr int kAfCols = kAfClasses + 32;

void BM_AnchorFreeDecode(benchmark::State& state) {
  RidedIriDecoder decoder;
  std::vector<std::string> labels = {"object", "person", "head", "text", "text_invalid"};
  decoder.setdetectorparams({416, 416}, kAfClasses, labels, 0.3f, 0.4f);
  // Read only after setdetectorparams, because the layer needs one row for each prior of the
  // configured input size.
  const int points = static_cast<int>(decoder.center_priors.size());
  std::vector<float> layer(static_cast<size_t>(points) * kAfCols);
  std::mt19937 rng(11);
  std::normal_distribution<float> v(0.0f, 1.0f);
  for (int i = 0; i < points; ++i) {
    float* row = layer.data() + static_cast<size_t>(i) * kAfCols;
    // Far below the 0.3 threshold: a sigmoid of -5 is about 0.007, while the raised points around
    // 2 come to about 0.88.
    for (int k = 0; k < kAfClasses; ++k) row[k] = -5.0f + v(rng);
    for (int k = kAfClasses; k < kAfCols; ++k) row[k] = v(rng);
  }
  // state.range(0) points above the threshold, spread over the grid and the classes.
  const int hot = static_cast<int>(state.range(0));
  std::uniform_int_distribution<int> point(0, points - 1);
  std::uniform_int_distribution<int> cls(0, kAfClasses - 1);
  // Points may repeat and the noise may pull a score down, so the argument is a ceiling on the
  // candidates. With 0 the loop is skipped and the benchmark shows the cost of scanning the grid
  // alone.
  for (int k = 0; k < hot; ++k) layer[static_cast<size_t>(point(rng)) * kAfCols + cls(rng)] = 2.0f + v(rng);
  Tensor2D<float> feats(layer.data(), false, points, kAfCols);
  size_t kept = 0;
  for (auto _ : state) {
    std::vector<std::vector<float>> rows = decoder.decode(feats);
    kept = rows.size();
    benchmark::DoNotOptimize(rows.data());
  }
  state.counters["kept"] = static_cast<double>(kept);
  state.SetItemsProcessed(state.iterations() * points);
}
BENCHMARK(BM_AnchorFreeDecode)->Arg(0)->Arg(50)->Arg(300)->Unit(benchmark::kMicrosecond);

// One class's candidates as the suppression sees them: a box per centre prior of the 416 x 416
// grid. Range 0: sides of 0 bins (points, nothing overlaps, every box kept); range 1: equal
// distributions (3.5 bins a side, heavy overlap). Range 1 of the second argument picks the
// all-pairs walk.
void BM_AnchorFreeNms(benchmark::State& state) {
  RidedIriDecoder decoder;
  std::vector<std::string> labels = {"object", "person", "head", "text", "text_invalid"};
  decoder.setdetectorparams({416, 416}, kAfClasses, labels, 0.3f, 0.4f);
  // 3.5 is the mean of bins 0 to 7 under equal weights. Boxes are then 7 strides wide, so
  // neighbours one stride apart have an overlap ratio of 6 / 8 = 0.75, well above the 0.4 limit.
  const float side = state.range(0) == 0 ? 0.0f : 3.5f;
  std::mt19937 rng(5);
  std::uniform_real_distribution<float> score(0.3f, 1.0f);
  std::vector<BoxInfo> boxes;
  for (const CenterPrior& p : decoder.center_priors) {
    const float cx = static_cast<float>(p.x * p.stride);
    const float cy = static_cast<float>(p.y * p.stride);
    const float d = side * static_cast<float>(p.stride);
    // Clipped to the input square, so boxes near the border are smaller than the others. All carry
    // label 0, which makes them candidates of one class.
    boxes.push_back({std::max(cx - d, 0.0f), std::max(cy - d, 0.0f), std::min(cx + d, 416.0f), std::min(cy + d, 416.0f),
                     score(rng), 0});
  }
  const bool all_pairs = state.range(1) == 1;
  size_t kept = 0;
  for (auto _ : state) {
    // Suppression shrinks the vector it is given, so each round needs the full set again. Both
    // walks pay for this copy, which leaves their difference meaningful.
    std::vector<BoxInfo> work = boxes;
    if (all_pairs) {
      RidedIriDecoder::nms_all_pairs(work, 0.4f);
    } else {
      RidedIriDecoder::nms(work, 0.4f);
    }
    kept = work.size();
    benchmark::DoNotOptimize(work.data());
  }
  state.counters["kept"] = static_cast<double>(kept);
}
BENCHMARK(BM_AnchorFreeNms)->Args({0, 0})->Args({0, 1})->Args({1, 0})->Args({1, 1})->Unit(benchmark::kMicrosecond);

void BM_ConvertDecodedRows(benchmark::State& state) {
  std::vector<std::vector<float>> rows;
  // Ten rows, with classes 1 to 5 appearing twice each.
  for (int i = 0; i < 10; ++i) rows.push_back({0.1f, 0.1f, 0.5f, 0.5f, 0.8f, static_cast<float>(1 + i % 5)});
  for (auto _ : state) {
    std::vector<Entity> e = convert_vector_2d_to_entities(rows, 639, 479);
    benchmark::DoNotOptimize(e.data());
  }
}
BENCHMARK(BM_ConvertDecodedRows)->Unit(benchmark::kMicrosecond);

// Matches the logger callback signature and drops every message.
void discard_log(const struct __android_logger_data*, const char*) {}

}  // namespace

// Written out instead of BENCHMARK_MAIN because the logger has to be replaced before any benchmark
// runs.
int main(int argc, char** argv) {
  // The decoders log a few lines per frame; writing them to a terminal would be measured instead.
  __android_log_set_logger(discard_log);
  // Initialize takes the flags it knows out of argv; whatever remains is reported next and ends
  // the program with 1 before anything is measured.
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
