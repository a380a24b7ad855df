// Network outputs of random shapes and values for every layer the engine reads ("prob",
// "detection_out", "mbox_loc"/"mbox_conf", "output"), through the decoders, the mappers, the
// taggers of every version and the detector core's post-rules. The runtime is the scriptable one:
// it hands out exactly as many floats as the shape it reports.
#include <opencv2/core.hpp>

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "common/FuzzInput.h"
#include "common/fuzz_support.h"
#include "fuzz_runtime.h"
#include "iudl/SceneDetector.h"
#include "net/Nms_ssd.h"
#include "net/ObjectDetector.h"
#include "net/ssd_priors.h"
#include "support/temp_dir.h"
#include "tagger/detector/base_detector.h"

namespace {

struct Setup {
  const char* version;
  iudl::Mode mode;
  // The taxonomy of the version that reads "mbox_loc"/"mbox_conf" is not a document (its store
  // cannot be built), so that layout is decoded through the detector adapter on its own.
  bool mbox_only;
};

const Setup kSetups[] = {
    {"v2", iudl::OVX, 0},       {"v3", iudl::OVX, 0},       {"v4", iudl::OVX, 0}, {"v5", iudl::OVX, 0},
    {"v5", iudl::OVX_VIDEO, 0}, {"v5", iudl::OVX_FRAME, 0}, {"v6", iudl::OVX, 0}, {"v6", iudl::OVX_FRAME, 0},
    {"v6", iudl::OVX, true},    {"v2", iudl::OVX_FRAME, 0}, {"v7", iudl::OVX, 0}, {"v7", iudl::OVX_FRAME, 0},
    {"v8", iudl::OVX, 0},       {"v8", iudl::OVX_FRAME, 0}, {"v5", iudl::CH, 0},  {"v7", iudl::CH, 0},
};
constexpr int kSetupCount = sizeof(kSetups) / sizeof(kSetups[0]);

const char* const kLayers[] = {"prob", "detection_out", "mbox_loc", "mbox_conf", "output"};

struct Fixture {
  sd_test::TempDir models;
  std::unique_ptr<iudl::SceneDetector> detectors[kSetupCount];
  int classes[kSetupCount];
  std::unique_ptr<BaseDetector> mbox;
  static constexpr int kInputSide = 16;
  // Rows of the SSD score layer that are classified and suppressed (of the 8190 every layer holds).
  static constexpr int kSsdPriors = 256;
  static constexpr int kWidth = 96;
  static constexpr int kHeight = 72;
  // The frame every input sees; each gets a fresh copy, as the engine may convert it in place.
  std::vector<char> frame;

  Fixture() : frame(static_cast<std::size_t>(kWidth) * kHeight * 3) {
    for (std::size_t i = 0; i < frame.size(); ++i) frame[i] = static_cast<char>(40 + (i * 13) % 180);
    sd_fuzz::quiet_engine_log();
    FuzzRuntime_reset();
    // The networks read their input size once, when they open. What an input scripts is what the
    // networks answer, not what they are given, so a small input keeps the crop and resize of every
    // run (and the fresh pages a large one takes under the sanitizers) out of each input's cost.
    FuzzRuntime_setInputDimens(kInputSide, kInputSide, true);
    // Turning every prior's scores into probabilities and candidates costs more than all the rest of
    // a frame; this target feeds what comes out of them to the pipeline, and network_decoders the
    // suppression over all of them.
    NUM_PRIORS = kSsdPriors;
    for (int i = 0; i < kSetupCount; ++i) {
      const std::string root = models.path() + "/" + std::to_string(i);
      for (const char* m : {"ovx_classifier", "ovx_detector", "ovx_verifier"}) {
        sd_fuzz::write_module(root, m, kSetups[i].version);
      }
      classes[i] = sd_fuzz::baseline_count(sd_fuzz::version_of(kSetups[i].version), kSetups[i].mode);
      if (kSetups[i].mbox_only) continue;
      detectors[i] = std::make_unique<iudl::SceneDetector>();
      sd_fuzz::use_synchronous_loading(*detectors[i]);
      if (!sd_fuzz::initialize_and_wait(*detectors[i], root, kSetups[i].mode)) {
        sd_fuzz::fail("a detector over the fuzz runtime did not initialize");
      }
    }
    auto net = std::make_shared<ObjectDetector>(models.path() + "/0", "ovx_detector",
                                                std::vector<std::string>{"mbox_loc", "mbox_conf"}, 0, 0);
    if (!net->get_open_status()) sd_fuzz::fail("the mbox detector did not open");
    mbox = std::make_unique<BaseDetector>(net);
  }
};

Fixture& fixture() {
  static Fixture f;
  return f;
}

int pick_dim(FuzzInput& in) {
  const std::uint8_t sel = in.u8();
  switch (sel >> 5) {
    case 0:
      return 1;
    case 1:
      return 1 + sel % 8;
    case 2:
      return in.u16() % 4096;
    case 3:
      return 7;
    case 4:
      return sel % 2 == 0 ? 0 : -1;
    case 5:
      return static_cast<int>(in.i32());
    default:
      return 1 + in.u16() % 16384;
  }
}

// The shape each layer has in a working model, so that the fuzzer starts from the decoders' real
// paths as well as from nonsense.
void natural_shape(int layer, int rows, int classes, int dims[4]) {
  dims[0] = 1;
  switch (layer) {
    case 0:
      dims[1] = rows == 1 ? classes : rows * 8;
      dims[2] = 1;
      dims[3] = 1;
      break;  // prob
    case 1:
      dims[1] = 1;
      dims[2] = rows;
      dims[3] = 7;
      break;  // detection_out
    case 2:
      dims[1] = 1;
      dims[2] = SSD_PRIOR_COUNT;
      dims[3] = 4;
      break;  // mbox_loc
    case 3:
      dims[1] = 1;
      dims[2] = SSD_PRIOR_COUNT;
      dims[3] = 5;
      break;  // mbox_conf
    default:
      dims[1] = 1;
      dims[2] = rows * 16;
      dims[3] = 37;
      break;  // output
  }
}

// Most values a layer may hold: a scene classifier's few hundred classes and a few hundred detection
// rows for "prob" and "detection_out", every prior's row for the SSD layers, every grid point's row
// of the anchor-free layer.
const long long kLayerLimits[] = {1 << 12, 1 << 12, 1 << 16, 1 << 16, 1 << 18};

// Halves the largest size until the product of the positive sizes is within the limit, so that a
// shape keeps its signs and zeros and what sizes are largest.
void shrink_to(int dims[4], long long limit) {
  for (;;) {
    long long n = 1;
    for (int i = 0; i < 4 && n <= limit; ++i) {  // stops before a further size could overflow the product
      if (dims[i] > 0) n *= dims[i];
    }
    if (n <= limit) return;
    int largest = 0;
    for (int i = 1; i < 4; ++i) {
      if (dims[i] > dims[largest]) largest = i;
    }
    dims[largest] /= 2;
  }
}

// Rows of the anchor-free layer that carry the input's values; every other row scores far below any
// threshold. Decoding and suppressing thousands of boxes a frame is the decoder target's work, and a
// frame's few boxes spread over every grid is what reaches the rest of the pipeline.
constexpr int kAnchorFreeRowsWithValues = 32;
constexpr float kNothingHere = -16.0f;

void script_layer(FuzzInput& in, int layer, int classes) {
  const std::uint8_t ctl = in.u8();
  if ((ctl & 0x0f) == 0x0f) {
    FuzzRuntime_dropLayer(kLayers[layer]);
    return;
  }
  int dims[4];
  if (ctl & 0x10) {
    for (int& d : dims) d = pick_dim(in);
  } else {
    natural_shape(layer, 1 + in.u8(), classes, dims);
  }
  // What the engine does with a layer grows with its size, and past what its decoder or mapper
  // reads a larger layer only costs time; decoders at every size are fuzzed on their own
  // (network_decoders).
  shrink_to(dims, kLayerLimits[layer]);

  std::vector<float> values;
  const std::size_t count = in.u8();
  switch ((ctl >> 5) & 3) {
    case 0:  // raw floats: NaN, infinities, huge values
      for (std::size_t i = 0; i < count; ++i) values.push_back(in.f32());
      break;
    case 1:  // probabilities and normalised coordinates
      for (std::size_t i = 0; i < count; ++i) values.push_back(static_cast<float>(in.u8()) / 255.0f);
      break;
    case 2:  // small integers: class ids, image ids
      for (std::size_t i = 0; i < count; ++i) values.push_back(static_cast<float>(static_cast<std::int8_t>(in.u8())));
      break;
    default:  // detection rows: image 0, a class, a score, a box
      for (std::size_t i = 0; i < count; ++i) {
        values.push_back(0.0f);
        values.push_back(static_cast<float>(in.u8() % 6));
        for (int k = 0; k < 5; ++k) values.push_back(static_cast<float>(in.u8()) / 255.0f);
      }
      break;
  }
  if (ctl & 0x80) values.push_back(std::nanf(""));
  FuzzRuntime_setLayer(kLayers[layer], dims, values.data(), values.size());
  if (layer == 4 && dims[3] > 0) {
    const int rows = dims[2] > 0 ? dims[2] : 1;
    const int period = (rows + kAnchorFreeRowsWithValues - 1) / kAnchorFreeRowsWithValues;
    FuzzRuntime_setLayerSparse(kLayers[layer], dims[3], period, kNothingHere);
  }
}

// What the runtime delivered to this input goes with it: an input that leaves more allocated than it
// found makes the fuzzing engine run it a second time to look for a leak.
struct ReleaseOutputs {
  ~ReleaseOutputs() { FuzzRuntime_releaseOutputs(); }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Fixture& f = fixture();
  const ReleaseOutputs release;
  FuzzInput in(data, size);
  const int setup = static_cast<int>(in.below(kSetupCount));

  FuzzRuntime_reset();
  for (int layer = 0; layer < 5; ++layer) script_layer(in, layer, f.classes[setup]);
  FuzzRuntime_setExecuteResult((in.u8() & 63) != 63);

  static const int orientations[] = {0, 90, 180, 270};
  const int orientation = orientations[in.u8() % 4];
  const int w = Fixture::kWidth, h = Fixture::kHeight;
  std::vector<char> frame = f.frame;
  if (kSetups[setup].mbox_only) {
    const cv::Mat image(h, w, CV_8UC3, frame.data());
    for (const Entity& e : f.mbox->detect(image)) {
      // Decoded boxes are clipped into the frame they were found in.
      if (e.box.left < 0 || e.box.top < 0 || e.box.right > w || e.box.bottom > h) {
        sd_fuzz::fail("a decoded box outside its frame");
      }
    }
    return 0;
  }
  iudl::SceneDetector& d = *f.detectors[setup];
  const int r = d.execute(frame.data(), w, h, orientation, iudl::BGR);
  if (r != 0 && r != 1) sd_fuzz::fail("execute answered neither 0 nor 1");
  sd_fuzz::check_results(d);
  return 0;
}
