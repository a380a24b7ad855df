// The host inference runtime through its C entry points, loaded as the engine loads it.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "net/Decoder_ridediri.h"
#include "support/file_bytes.h"
#include "support/temp_dir.h"

namespace {

using CreateFn = void* (*)();
using OpenFn = bool (*)(void*, const char*, const char*, const char**, std::uint64_t, std::int32_t, std::int32_t);
using OpenDirectFn = bool (*)(void*, const char*, const char**, std::uint64_t, std::int32_t, std::int32_t);
using OpenLatencyFn = bool (*)(void*, const char*, const char**, std::uint64_t, std::int32_t, std::int32_t,
                               std::int32_t);
using DimensFn = bool (*)(void*, int*, int*);
using ExecuteFn = bool (*)(void*, void*, int, int, int);
using OutputFn = float* (*)(void*, const char*, int*, int*, int*, int*);
using DestroyFn = void (*)(void*);
using LastErrorFn = const char* (*)(void*);

// Owns the loaded library and the entry points looked up in it. The pointers are usable just while
// the handle is open, and all stay null when loading fails, so callers test handle first.
struct Runtime {
  void* handle = nullptr;
  CreateFn create = nullptr;
  OpenFn open = nullptr;
  OpenDirectFn open_direct = nullptr;
  OpenLatencyFn open_latency = nullptr;
  DimensFn dimens = nullptr;
  ExecuteFn execute = nullptr;
  OutputFn output = nullptr;
  DestroyFn destroy = nullptr;
  LastErrorFn last_error = nullptr;

  explicit Runtime(const char* path) {
    // RTLD_NOW resolves the library's function references at load time, so a missing dependency
    // symbol fails here and not in the middle of a test. RTLD_LOCAL keeps its symbols from being
    // used to resolve libraries loaded later.
    handle = dlopen(path, RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) return;
    create = reinterpret_cast<CreateFn>(dlsym(handle, "KelvraWrapper_create"));
    open = reinterpret_cast<OpenFn>(dlsym(handle, "KelvraWrapper_openDLModel"));
    open_direct = reinterpret_cast<OpenDirectFn>(dlsym(handle, "KelvraWrapper_openDLModel_direct"));
    // A build without this entry point gives null here. The tests that use open_file need a
    // library that exports it.
    open_latency = reinterpret_cast<OpenLatencyFn>(dlsym(handle, "KelvraWrapper_openDLModel_direct_latency"));
    dimens = reinterpret_cast<DimensFn>(dlsym(handle, "KelvraWrapper_getInputDimens"));
    execute = reinterpret_cast<ExecuteFn>(dlsym(handle, "KelvraWrapper_execute"));
    output = reinterpret_cast<OutputFn>(dlsym(handle, "KelvraWrapper_getLayerOutput"));
    destroy = reinterpret_cast<DestroyFn>(dlsym(handle, "KelvraWrapper_destroy"));
    last_error = reinterpret_cast<LastErrorFn>(dlsym(handle, "KelvraHost_lastError"));
  }
  ~Runtime() {
    // Sessions must be destroyed before this, because destroy is code inside the library.
    if (handle != nullptr) dlclose(handle);
  }
};

Runtime& runtime() {
  // The library is loaded on first use and shared by all session tests, then closed at program
  // exit. State that has to be fresh belongs in the session, not here.
  static Runtime rt(KELVRA_HOST_LIB);
  return rt;
}

// One session, destroyed at the end of the test.
class SessionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fatal failure in SetUp skips the test body, so a failed load never leads to a call through
    // a null pointer. dlerror() is evaluated just when the check fails.
    ASSERT_NE(rt.handle, nullptr) << dlerror();
    session = rt.create();
    ASSERT_NE(session, nullptr);
  }
  void TearDown() override {
    // TearDown runs even after SetUp failed, when there may be no session to destroy.
    if (session != nullptr) rt.destroy(session);
  }

  // Opens a model file by path through the latency entry point. An empty name list is passed as
  // null with a count of 0.
  bool open_file(const std::string& path, std::vector<const char*> names, int latency = 0) {
    return rt.open_latency(session, path.c_str(), names.empty() ? nullptr : names.data(), names.size(), 0, 0, latency);
  }

  // Fetches a layer and returns a copy, because the runtime's own buffer may be rewritten by the
  // next execute. Checks are non-fatal since fatal ones can't be used in a function that returns a
  // value.
  std::vector<float> layer(const char* name, int expect_d0, int expect_d1, int expect_d2, int expect_d3) {
    // -1 is no valid dimension, so one the runtime fails to set shows up in the checks.
    int d0 = -1, d1 = -1, d2 = -1, d3 = -1;
    float* p = rt.output(session, name, &d0, &d1, &d2, &d3);
    EXPECT_NE(p, nullptr) << name;
    // A missing layer gives an empty vector, so callers check the size before indexing where they
    // need to.
    if (p == nullptr) return {};
    EXPECT_EQ(d0, expect_d0);
    EXPECT_EQ(d1, expect_d1);
    EXPECT_EQ(d2, expect_d2);
    EXPECT_EQ(d3, expect_d3);
    // The length is the product of the reported dimensions, not the expected ones: 1 x 3 x 1 x 1
    // copies three floats.
    return std::vector<float>(p, p + d0 * d1 * d2 * d3);
  }

  Runtime& rt = runtime();
  void* session = nullptr;
  sd_test::TempDir dir;
};

std::string data_file(const std::string& name) { return std::string(KELVRA_TEST_DATA) + "/" + name; }

using sd_test::read_file;

// Packed B, G, R floats: B constant, G the column index, R grows with the row.
std::vector<float> gradient_image(int width, int height) {
  // Each channel follows a different rule so that swapped channels, rows or columns change the
  // result. At width 8 the pixel in column 3 of row 2 starts at float 57 and holds 10, 3, 54.
  std::vector<float> img(static_cast<std::size_t>(width * height * 3));
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      float* px = &img[static_cast<std::size_t>((y * width + x) * 3)];
      px[0] = 10.0f;
      px[1] = static_cast<float>(x);
      px[2] = 50.0f + 2.0f * static_cast<float>(y);
    }
  }
  return img;
}

// The tiny classifier's arithmetic, from the weights in make_tiny_classifier.py.
void expected_tiny_outputs(const std::vector<float>& img, int width, int height, std::vector<double>& logits,
                           std::vector<double>& prob) {
  // Rows are the input channels in B, G, R order and columns are the four classes.
  const double w[3][4] = {{0.02, -0.01, 0.00, 0.005}, {0.00, 0.03, -0.02, 0.005}, {-0.01, 0.00, 0.04, 0.005}};
  const double b[4] = {0.1, -0.2, 0.3, 0.0};
  // The model sees just the channel means. For the 8 x 6 gradient image they are 10, 3.5 and 55,
  // so class 2 gets 0.3 - 0.02 * 3.5 + 0.04 * 55 = 2.43.
  double mean[3] = {0, 0, 0};
  for (int i = 0; i < width * height; ++i) {
    for (int c = 0; c < 3; ++c) mean[c] += img[static_cast<std::size_t>(i * 3 + c)];
  }
  for (double& m : mean) m /= width * height;
  logits.assign(4, 0.0);
  double sum = 0.0;
  prob.assign(4, 0.0);
  for (int k = 0; k < 4; ++k) {
    logits[k] = b[k];
    for (int c = 0; c < 3; ++c) logits[k] += mean[c] * w[c][k];
    // Softmax: exponentials divided by their sum. The logits here are small, so the plain form
    // can't overflow.
    prob[k] = std::exp(logits[k]);
    sum += prob[k];
  }
  for (double& p : prob) p /= sum;
}

TEST_F(SessionTest, OnnxClassifierComputesItsOutputsByName) {
  ASSERT_TRUE(open_file(data_file("tiny_classifier.onnx"), {"prob", "logits"}));
  int width = 0, height = 0;
  ASSERT_TRUE(rt.dimens(session, &width, &height));
  // The runtime reports width before height.
  EXPECT_EQ(width, 8);
  EXPECT_EQ(height, 6);

  std::vector<float> img = gradient_image(8, 6);
  ASSERT_TRUE(rt.execute(session, img.data(), 8, 6, 1));
  std::vector<double> logits, prob;
  // The expectation is computed in double, so the tolerances below cover the rounding of the
  // runtime's float arithmetic.
  expected_tiny_outputs(img, 8, 6, logits, prob);

  const std::vector<float> got_prob = layer("prob", 1, 1, 1, 4);
  const std::vector<float> got_logits = layer("logits", 1, 1, 1, 4);
  ASSERT_EQ(got_prob.size(), 4u);
  ASSERT_EQ(got_logits.size(), 4u);
  for (int k = 0; k < 4; ++k) {
    EXPECT_NEAR(got_logits[k], logits[k], 1e-5) << k;
    EXPECT_NEAR(got_prob[k], prob[k], 1e-6) << k;
  }
  // The channel order matters: the red channel (mean 55) drives class 2.
  EXPECT_GT(got_prob[2], got_prob[0]);

  // A second image gives new outputs from the same session.
  std::vector<float> dark(img.size(), 0.0f);
  // A black image has zero means, so the logits are just the biases 0.1, -0.2, 0.3 and 0. Results
  // left over from the first image would not match them.
  ASSERT_TRUE(rt.execute(session, dark.data(), 8, 6, 1));
  expected_tiny_outputs(dark, 8, 6, logits, prob);
  const std::vector<float> dark_prob = layer("prob", 1, 1, 1, 4);
  for (int k = 0; k < 4; ++k) EXPECT_NEAR(dark_prob[k], prob[k], 1e-6) << k;
}

TEST_F(SessionTest, OnnxExecuteRefusesAWronglySizedImage) {
  ASSERT_TRUE(open_file(data_file("tiny_classifier.onnx"), {"prob"}));
  // 6 x 8 holds as many floats as the 8 x 6 the model wants, so a check of the total size would
  // miss the swap. Each side has to be compared.
  std::vector<float> img = gradient_image(6, 8);
  EXPECT_FALSE(rt.execute(session, img.data(), 6, 8, 1));
  int d0 = 0, d1 = 0, d2 = 0, d3 = 0;
  // A refused execute leaves nothing to read, even for a layer named at open.
  EXPECT_EQ(rt.output(session, "prob", &d0, &d1, &d2, &d3), nullptr);
}

TEST_F(SessionTest, OnnxLayerNotNamedAtOpenIsNotDelivered) {
  ASSERT_TRUE(open_file(data_file("tiny_classifier.onnx"), {"prob"}));
  std::vector<float> img = gradient_image(8, 6);
  ASSERT_TRUE(rt.execute(session, img.data(), 8, 6, 1));
  int d0 = 0, d1 = 0, d2 = 0, d3 = 0;
  // The model does have a logits output, as the classifier test shows, yet it is withheld because
  // open didn't request it. The second name exists nowhere, and both get the same null.
  EXPECT_EQ(rt.output(session, "logits", &d0, &d1, &d2, &d3), nullptr);
  EXPECT_EQ(rt.output(session, "nothing", &d0, &d1, &d2, &d3), nullptr);
}

TEST_F(SessionTest, OutputsAreNotReadableBeforeTheFirstExecute) {
  ASSERT_TRUE(open_file(data_file("tiny_classifier.onnx"), {"prob"}));
  int d0 = 0, d1 = 0, d2 = 0, d3 = 0;
  // Opening alone makes no output available, even though the name is known by then.
  EXPECT_EQ(rt.output(session, "prob", &d0, &d1, &d2, &d3), nullptr);
}

TEST_F(SessionTest, BrokenModelFilesFailToOpenWithoutThrowing) {
  const std::string model = read_file(data_file("tiny_classifier.onnx"));
  ASSERT_FALSE(model.empty());
  // The path is an owning string because the entries come from temporaries. The names are string
  // literals, so raw pointers to them stay valid.
  struct Case {
    const char* label;
    std::string path;
    std::vector<const char*> names;
  };
  // Each entry breaks one thing. The last two use an intact model: one valid name doesn't save a
  // request that also asks for an absent one, and the same bytes under .bin are refused, so the
  // extension matters.
  const std::vector<Case> cases = {
      {"missing file", dir.path() + "/absent.onnx", {"prob"}},
      {"empty file", dir.write("empty.onnx", ""), {"prob"}},
      {"truncated file", dir.write("cut.onnx", model.substr(0, model.size() / 2)), {"prob"}},
      {"garbage", dir.write("garbage.onnx", std::string(200, '\xff')), {"prob"}},
      {"symbolic input size", data_file("symbolic_input.onnx"), {"prob"}},
      {"unknown output", data_file("tiny_classifier.onnx"), {"prob", "fc7"}},
      {"unknown extension", dir.write("model.bin", model), {"prob"}},
  };
  // All cases share one session, so a failed open must leave it fit for another attempt.
  for (const Case& c : cases) {
    // Starts as true so that the check below fails if the call throws before assigning a result.
    bool opened = true;
    EXPECT_NO_THROW(opened = open_file(c.path, c.names)) << c.label;
    EXPECT_FALSE(opened) << c.label;
    EXPECT_STRNE(rt.last_error(session), "") << c.label;
    int w = 0, h = 0;
    // No input size may be reported once opening has failed.
    EXPECT_FALSE(rt.dimens(session, &w, &h)) << c.label;
  }
}

TEST_F(SessionTest, CaffePrototxtRunsWithTheDeclaredInputSize) {
  const std::string prototxt = dir.write("pool.prototxt", R"(name: "pool"
input: "data"
input_shape { dim: 1 dim: 3 dim: 4 dim: 5 }
layer {
  name: "pool" type: "Pooling" bottom: "data" top: "pool"
  pooling_param { pool: AVE global_pooling: true }
}
)");
  ASSERT_TRUE(open_file(prototxt, {"pool"})) << rt.last_error(session);
  int width = 0, height = 0;
  ASSERT_TRUE(rt.dimens(session, &width, &height));
  // The shape is batch, channels, height, width, so the last dim, 5, is the width. Reading it the
  // other way round would give 4.
  EXPECT_EQ(width, 5);
  EXPECT_EQ(height, 4);
  std::vector<float> img = gradient_image(5, 4);
  ASSERT_TRUE(rt.execute(session, img.data(), 5, 4, 1));
  // Global average pooling reduces each channel to its mean, so the result also shows in which
  // order the packed pixels were split into channels. The layer has no weights, hence no weight
  // file.
  const std::vector<float> means = layer("pool", 1, 3, 1, 1);
  ASSERT_EQ(means.size(), 3u);
  EXPECT_NEAR(means[0], 10.0f, 1e-5);  // B
  EXPECT_NEAR(means[1], 2.0f, 1e-5);   // G: columns 0..4
  EXPECT_NEAR(means[2], 53.0f, 1e-5);  // R: 50 + 2 * rows 0..3
}

TEST_F(SessionTest, DirectoryOpenFindsTheModuleModel) {
  const std::string model = read_file(data_file("tiny_classifier.onnx"));
  // A module is found as a folder of its own name that holds a file of the same name. The
  // classifier here is an ONNX file and the detector a JSON script, and both open through the same
  // call.
  dir.write("db/ovx_classifier/ovx_classifier.onnx", model);
  dir.write("db/ovx_detector/ovx_detector.json",
            R"({"input": {"width": 4, "height": 2},
                "layers": {"detection_out": {"shape": [1, 1, 1, 7], "values": [0, 1, 0.9, 0.1, 0.2, 0.3, 0.4]}}})");
  const char* prob[] = {"prob"};
  // This entry point takes the root directory and the module name separately, instead of a file
  // path.
  ASSERT_TRUE(rt.open(session, (dir.path() + "/db").c_str(), "ovx_classifier", prob, 1, 0, 1));
  int width = 0, height = 0;
  ASSERT_TRUE(rt.dimens(session, &width, &height));
  EXPECT_EQ(width, 8);
  EXPECT_EQ(height, 6);

  // A trailing slash on the directory is accepted as well.
  void* second = rt.create();
  const char* det[] = {"detection_out"};
  ASSERT_TRUE(rt.open(second, (dir.path() + "/db/").c_str(), "ovx_detector", det, 1, 0, 1));
  ASSERT_TRUE(rt.dimens(second, &width, &height));
  EXPECT_EQ(width, 4);
  EXPECT_EQ(height, 2);
  rt.destroy(second);

  void* third = rt.create();
  // The root exists but has no folder for this module.
  EXPECT_FALSE(rt.open(third, (dir.path() + "/db").c_str(), "ovx_verifier", prob, 1, 0, 1));
  // No root found: the module is not looked for relative to the working directory, even where
  // that would find one.
  char saved[4096];
  // The working directory belongs to the whole process, so it is saved here and put back before
  // other tests run.
  ASSERT_NE(getcwd(saved, sizeof(saved)), nullptr);
  ASSERT_EQ(chdir((dir.path() + "/db").c_str()), 0);
  // From inside db the relative path ovx_classifier/ovx_classifier.onnx does exist. The open must
  // fail all the same, because an empty root doesn't mean the current directory.
  EXPECT_FALSE(rt.open(third, "", "ovx_classifier", prob, 1, 0, 1));
  ASSERT_EQ(chdir(saved), 0);
  rt.destroy(third);
}

TEST_F(SessionTest, ScriptedLayersComeInlineFilledOrFromARawFile) {
  std::vector<float> raw = {1.5f, -2.0f, 3.25f, 4.0f, 0.0f, 6.0f};
  // The file is a bare dump of the floats in memory order with no header: six values make 24
  // bytes, matching shape 2 x 3.
  dir.write("loc.f32", std::string(reinterpret_cast<const char*>(raw.data()), raw.size() * sizeof(float)));
  // The raw file is named without a directory and is found next to the script.
  const std::string script = dir.write("m.json", R"({
    "input": {"width": 3, "height": 2},
    "layers": {
      "prob": {"shape": [1, 3], "values": [0.1, 0.7, 0.2]},
      "mbox_conf": {"shape": [1, 1, 2, 2], "values": {"fill": 0.25}},
      "mbox_loc": {"shape": [2, 3], "values": {"file": "loc.f32"}}
    }})");
  ASSERT_TRUE(open_file(script, {"prob", "mbox_conf", "mbox_loc"})) << rt.last_error(session);
  int width = 0, height = 0;
  ASSERT_TRUE(rt.dimens(session, &width, &height));
  EXPECT_EQ(width, 3);
  EXPECT_EQ(height, 2);
  std::vector<float> img(3 * 2 * 3, 1.0f);
  ASSERT_TRUE(rt.execute(session, img.data(), 3, 2, 1));
  // Shapes with fewer than four dimensions are padded with ones at the front, so [1, 3] arrives as
  // 1, 1, 1, 3. Scripted values go through no arithmetic, hence the exact comparison.
  EXPECT_EQ(layer("prob", 1, 1, 1, 3), (std::vector<float>{0.1f, 0.7f, 0.2f}));
  EXPECT_EQ(layer("mbox_conf", 1, 1, 2, 2), std::vector<float>(4, 0.25f));
  EXPECT_EQ(layer("mbox_loc", 1, 1, 2, 3), raw);
}

TEST_F(SessionTest, ScriptedSequenceAdvancesPerExecuteAndRepeatsItsLast) {
  const std::string script = dir.write("seq.json", R"({
    "input": {"width": 1, "height": 1},
    "layers": {"prob": {"shape": [2], "sequence": [[1, 0], [0, 1], {"fill": 0.5}]}}})");
  ASSERT_TRUE(open_file(script, {"prob"}));
  std::vector<float> img(3, 0.0f);
  // Three scripted entries but four runs: the fourth expects the third again. The fill entry
  // supplies both floats of the shape.
  const std::vector<std::vector<float>> expected = {{1, 0}, {0, 1}, {0.5f, 0.5f}, {0.5f, 0.5f}};
  for (const auto& values : expected) {
    ASSERT_TRUE(rt.execute(session, img.data(), 1, 1, 1));
    EXPECT_EQ(layer("prob", 1, 1, 1, 2), values);
  }
}

TEST_F(SessionTest, ScriptedValuesOverwrittenByTheCallerAreRestoredOnTheNextExecute) {
  const std::string script = dir.write("m.json", R"({
    "input": {"width": 1, "height": 1},
    "layers": {"mbox_conf": {"shape": [1, 2], "values": [3, 4]}}})");
  ASSERT_TRUE(open_file(script, {"mbox_conf"}));
  std::vector<float> img(3, 0.0f);
  ASSERT_TRUE(rt.execute(session, img.data(), 1, 1, 1));
  int d0, d1, d2, d3;
  float* p = rt.output(session, "mbox_conf", &d0, &d1, &d2, &d3);
  ASSERT_NE(p, nullptr);
  // The pointer leads to the runtime's own writable buffer. Callers may change it in place, so
  // each execute has to copy the script's values in afresh.
  p[0] = -1.0f;
  ASSERT_TRUE(rt.execute(session, img.data(), 1, 1, 1));
  EXPECT_EQ(layer("mbox_conf", 1, 1, 1, 2), (std::vector<float>{3, 4}));
}

TEST_F(SessionTest, ScriptedFaultsOfOpen) {
  const std::string fail = dir.write("fail.json", R"({"input": {"width": 1, "height": 1},
                                                      "faults": {"open": "fail"}})");
  // A scripted failure is reported through the return value.
  EXPECT_FALSE(open_file(fail, {}));
  const std::string throws = dir.write("throw.json", R"({"input": {"width": 1, "height": 1},
                                                        "faults": {"open": "throw"}})");
  // The throwing variant lets an exception leave the entry point, which gives callers' handling of
  // that case something to run against.
  EXPECT_THROW(open_file(throws, {}), std::exception);
  const std::string undeclared = dir.write("undeclared.json", R"({"input": {"width": 1, "height": 1},
                                                                 "layers": {}})");
  // A layer that is requested but not declared fails at open, not later when it is read.
  EXPECT_FALSE(open_file(undeclared, {"prob"}));
  const std::string wrong_count = dir.write("count.json", R"({"input": {"width": 1, "height": 1},
      "layers": {"prob": {"shape": [1, 3], "values": [1, 2]}}})");
  // Shape 1 x 3 needs three values and the script gives two, so the mismatch is found at open.
  EXPECT_FALSE(open_file(wrong_count, {"prob"}));
  const std::string not_json = dir.write("bad.json", "{ not json");
  EXPECT_FALSE(open_file(not_json, {}));
}

TEST_F(SessionTest, ScriptedOpenDelayHoldsTheCaller) {
  const std::string script = dir.write("slow.json", R"({"input": {"width": 1, "height": 1},
                                                       "faults": {"open_delay_ms": 120}})");
  // A steady clock can't be set back during the wait. Just the lower bound is checked, because a
  // loaded machine may take longer than the 120 ms.
  const auto start = std::chrono::steady_clock::now();
  EXPECT_TRUE(open_file(script, {}));
  const auto waited = std::chrono::steady_clock::now() - start;
  EXPECT_GE(std::chrono::duration_cast<std::chrono::milliseconds>(waited).count(), 120);
}

TEST_F(SessionTest, ScriptedExecuteFaultsAndMissingLayers) {
  const std::string script = dir.write("m.json", R"({
    "input": {"width": 1, "height": 1},
    "layers": {"prob": {"shape": [1], "values": [0.5]}},
    "faults": {"execute": [1], "missing_layers": ["mbox_loc"]}})");
  // mbox_loc isn't among the declared layers, but listing it under missing_layers makes the open
  // succeed. Its absence shows just when the output is read.
  ASSERT_TRUE(open_file(script, {"prob", "mbox_loc"}));
  std::vector<float> img(3, 0.0f);
  int d0, d1, d2, d3;
  // Execute faults count from 0, so [1] lets this first run pass.
  ASSERT_TRUE(rt.execute(session, img.data(), 1, 1, 1));
  EXPECT_EQ(layer("prob", 1, 1, 1, 1), std::vector<float>{0.5f});
  EXPECT_EQ(rt.output(session, "mbox_loc", &d0, &d1, &d2, &d3), nullptr);
  EXPECT_FALSE(rt.execute(session, img.data(), 1, 1, 1));  // the second execute is scripted to fail
  // The failed run withdraws the outputs of the earlier good one; prob was readable a moment ago.
  EXPECT_EQ(rt.output(session, "prob", &d0, &d1, &d2, &d3), nullptr);
  // A listed fault hits its own run alone, so the session works again afterwards.
  EXPECT_TRUE(rt.execute(session, img.data(), 1, 1, 1));

  const std::string always = dir.write("always.json", R"({"input": {"width": 1, "height": 1},
                                                         "faults": {"execute": "fail"}})");
  // Opening again on the same session replaces the earlier script. The word fail in place of a
  // list makes even the first execute fail.
  ASSERT_TRUE(open_file(always, {}));
  EXPECT_FALSE(rt.execute(session, img.data(), 1, 1, 1));
}

TEST_F(SessionTest, ScriptedModelSavesTheInputAndTheOpenRequest) {
  const std::string script = dir.write("m.json", R"({
    "input": {"width": 2, "height": 1},
    "layers": {"prob": {"shape": [1], "values": [1]}},
    "save_input": "seen.f32", "save_open": "open.json"})");
  // 37 is an arbitrary latency that must reach the library unchanged and turn up in the saved
  // record.
  ASSERT_TRUE(open_file(script, {"prob"}, 37));
  const std::string record = read_file(dir.path() + "/open.json");
  // The record names the entry point that was called, which lets a test tell which of the open
  // functions a caller chose.
  EXPECT_NE(record.find("\"openDLModel_direct_latency\""), std::string::npos) << record;
  EXPECT_NE(record.find("\"latency\": 37"), std::string::npos) << record;

  // One row of two pixels, three floats each. 250.5 would be lost if the input were saved as bytes
  // or rounded.
  const std::vector<float> img = {1, 2, 3, 250.5f, 128, 0};
  // The entry point takes a non-const pointer, so the cast is needed to pass the const image.
  ASSERT_TRUE(rt.execute(session, const_cast<float*>(img.data()), 2, 1, 1));
  const std::string seen = read_file(dir.path() + "/seen.f32");
  // Fatal, because the copy below uses the file's size and would overrun the vector if the file
  // were longer.
  ASSERT_EQ(seen.size(), img.size() * sizeof(float));
  std::vector<float> values(img.size());
  std::memcpy(values.data(), seen.data(), seen.size());
  EXPECT_EQ(values, img);
}

TEST_F(SessionTest, DemoDetectorRunsAndItsOutputDecodesToNoBoxes) {
  const char* names[] = {"output"};
  ASSERT_TRUE(rt.open(session, KELVRA_DEMO_MODELS, "ovx_detector", names, 1, 0, 1)) << rt.last_error(session);
  int width = 0, height = 0;
  ASSERT_TRUE(rt.dimens(session, &width, &height));
  // The decoder the engine reads the layer with: its 416 x 416 frame, five classes, threshold 0.3.
  RidedIriDecoder decoder;
  std::vector<std::string> labels = {"a", "b", "c", "d", "e"};
  decoder.setdetectorparams({416, 416}, 5, labels, 0.3f, 0.4f);
  const std::size_t pixels = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
  std::vector<float> top_class_score;
  for (float level : {0.0f, 128.0f, 255.0f}) {
    std::vector<float> img(pixels * 3, level);
    for (std::size_t i = 0; i < pixels / 2; ++i) img[i * 3] = 255.0f - level;  // blue of the upper half
    ASSERT_TRUE(rt.execute(session, img.data(), width, height, 1)) << rt.last_error(session);
    std::vector<float> out = layer("output", 1, 1, 3598, 37);
    ASSERT_EQ(out.size(), 3598u * 37u);
    Tensor2D<float> feats(out.data(), false, 3598, 37);
    EXPECT_TRUE(decoder.decode(feats).empty()) << "level " << level;
    float top = -1e9f;
    for (std::size_t row = 0; row < 3598; ++row) {
      for (std::size_t k = 0; k < 5; ++k) top = std::max(top, out[row * 37 + k]);
    }
    top_class_score.push_back(top);
  }
  // The scores come from the picture, not from a constant: brighter pictures score higher.
  EXPECT_LT(top_class_score[0], top_class_score[1]);
  EXPECT_LT(top_class_score[1], top_class_score[2]);
}

TEST_F(SessionTest, FailedExecuteKeepsItsReasonAndReportsItWhenVerbose) {
  const std::string script = dir.write("fails.json", R"({"input": {"width": 8, "height": 6},
                                                        "faults": {"execute": [0]}})");
  struct Case {
    const char* label;
    std::string model;  // "" leaves the session without a model
    int width;
    int height;
    std::vector<std::string> reason;
  };
  const std::vector<Case> cases = {
      {"scripted fault", script, 8, 6, {"execute of " + script + " failed: ", "scripted failure of execute 0"}},
      {"wrong size", data_file("tiny_classifier.onnx"), 6, 8, {"input of 6 x 8 pixels, the model takes 8 x 6"}},
      {"forward pass throws",
       data_file("forward_throws.onnx"),
       8,
       6,
       {"execute of " + data_file("forward_throws.onnx") + " failed: ", "OpenCV", "Assertion failed"}},
      {"no model", "", 8, 6, {"execute without an open model"}},
  };
  std::vector<float> img(8 * 6 * 3, 1.0f);
  for (const bool verbose : {false, true}) {
    for (const Case& c : cases) {
      void* s = rt.create();
      if (!c.model.empty()) {
        ASSERT_TRUE(rt.open_latency(s, c.model.c_str(), nullptr, 0, 0, 0, 0)) << c.label << rt.last_error(s);
      }
      ASSERT_STREQ(rt.last_error(s), "") << c.label;
      if (verbose) setenv("KELVRA_HOST_VERBOSE", "1", 1);
      ::testing::internal::CaptureStderr();
      const bool ran = rt.execute(s, img.data(), c.width, c.height, 1);
      const std::string written = ::testing::internal::GetCapturedStderr();
      unsetenv("KELVRA_HOST_VERBOSE");
      EXPECT_FALSE(ran) << c.label;
      const std::string reason = rt.last_error(s);
      for (const std::string& part : c.reason)
        EXPECT_NE(reason.find(part), std::string::npos) << part << " in " << reason;
      EXPECT_EQ(reason.find('\n'), std::string::npos) << reason;
      EXPECT_EQ(written, verbose ? "kelvra host runtime: " + reason + "\n" : "") << c.label;
      rt.destroy(s);
    }
  }
  // The reason stays through a later successful execute and goes with the next open.
  ASSERT_TRUE(open_file(script, {}));
  EXPECT_FALSE(rt.execute(session, img.data(), 8, 6, 1));
  EXPECT_TRUE(rt.execute(session, img.data(), 8, 6, 1));
  EXPECT_NE(std::string(rt.last_error(session)).find("scripted failure of execute 0"), std::string::npos);
  ASSERT_TRUE(open_file(script, {}));
  EXPECT_STREQ(rt.last_error(session), "");
}

TEST(KelvraRuntimeWithoutLatency, LacksOnlyTheLatencyOpen) {
  // Loaded apart from the shared runtime. A lookup on this handle searches this library and its
  // dependencies, so the latency entry of the other build can't answer for it.
  void* handle = dlopen(KELVRA_HOST_NOLATENCY_LIB, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(handle, nullptr) << dlerror();
  // A null result is the condition a caller can test before it falls back to the open without
  // latency.
  EXPECT_EQ(dlsym(handle, "KelvraWrapper_openDLModel_direct_latency"), nullptr);
  for (const char* name : {"KelvraWrapper_create", "KelvraWrapper_openDLModel", "KelvraWrapper_openDLModel_direct",
                           "KelvraWrapper_getInputDimens", "KelvraWrapper_execute", "KelvraWrapper_getLayerOutput",
                           "KelvraWrapper_destroy"}) {
    EXPECT_NE(dlsym(handle, name), nullptr) << name;
  }
  dlclose(handle);
}

}  // namespace
