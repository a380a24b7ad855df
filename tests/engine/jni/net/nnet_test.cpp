// Network sessions through the real loader and the host runtime's scripted models.
#include "net/NNet.h"

#include <gtest/gtest.h>

#include <cstdio>

#include <chrono>
#include <memory>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#include <string>
#include <thread>
#include <vector>

#include "image/image_preprocessor.h"
#include "net/ModelInitError.h"
#include "net/NetworkFrame.h"
#include "nnet_fixtures.h"
#include "support/log_capture.h"
#include "support/scoped_burn_time.h"
#include "support/temp_dir.h"
#include "utils/dl_loader.h"

namespace {

using nnet_test::CallbackRecorder;
using nnet_test::read_open_record;

// Exposes the session's protected state to the tests.
class ProbeNNet : public NNet {
 public:
  using NNet::NNet;
  int probe_input_width() const { return input_width; }
  int probe_input_height() const { return input_height; }
  int probe_crop_width() const { return crop_width; }
  int probe_crop_height() const { return crop_height; }
  bool probe_init_done() const { return init_done; }
};

using sd_test::ScopedBurnTime;

// Each test gets a new fixture, and so its own directory and a recorder that starts at zero calls.
// Sessions are locals of the test bodies, so they are destroyed before the recorder their callback
// points to and before the runtime handle is released.
class NNetTest : public ::testing::Test {
 protected:
  // Keeping the runtime loaded makes each session's own dlopen quick, so the timing of the
  // opening thread is the scripted delay's and not the loading of OpenCV.
  void SetUp() override { keep_loaded = dl_loader::get_kelvra_lib_handle({KELVRA_HOST_LIB, "", "", ""}); }
  // This gives back the handle taken in SetUp. The sessions of the test body are gone by now, so
  // this is the last use of the runtime in the test.
  void TearDown() override { release_kelvra_lib_handle(keep_loaded); }

  // A scripted model of input size 4 x 3 with a "prob" layer, plus whatever extra keys are given.
  std::string script(const std::string& rel, const std::string& extra = "") {
    // Every script made here saves its open record to the same open.json, so the record read back
    // belongs to the latest open, whichever model it came from.
    std::string text = R"({"input": {"width": 4, "height": 3},
      "layers": {"prob": {"shape": [1, 3, 1, 1], "values": [0.25, 0.5, 0.25]}},
      "save_open": ")" +
                       dir.path() + "/open.json\"";
    // The extra text must be complete key and value pairs without a leading comma or outer braces.
    // For example, "faults": {"open": "fail"} is joined after save_open, and the next line closes
    // the object.
    if (!extra.empty()) text += ", " + extra;
    text += "}";
    return dir.write(rel, text);
  }
  // An empty record comes back as a null json, and value() throws on that. A test whose open left
  // no record therefore fails instead of comparing against defaults.
  nlohmann::json open_record() { return read_open_record(dir.path() + "/open.json"); }

  // The lambda holds this, so the fixture must outlive any session given the callback. The
  // recorder locks on each call because the call can come from the opening thread.
  NNet::InitCallback recorder_callback() {
    return [this](bool ok, std::string module) { recorder(ok, module); };
  }

  sd_test::TempDir dir;
  CallbackRecorder recorder;
  void* keep_loaded = nullptr;
};

TEST_F(NNetTest, FilePathOpensThroughTheLatencyEntryPointOnTheCallingThread) {
  const std::string model = script("models/cls.json");
  sd_test::LogCapture log;
  // The two numbers are the compute unit and the execution data type. They differ, so swapping
  // them on the way to the runtime would show in the record below.
  ProbeNNet net(model, "ovx_classifier", {"prob"}, 2, 3);
  EXPECT_TRUE(net.get_open_status());
  EXPECT_TRUE(net.probe_init_done());
  EXPECT_EQ(net.probe_input_width(), 4);
  EXPECT_EQ(net.probe_input_height(), 3);
  const nlohmann::json record = open_record();
  EXPECT_EQ(record.value("entry_point", ""), "openDLModel_direct_latency");
  EXPECT_EQ(record.value("model_file", ""), model);
  // The fallback of -1 differs from every expected value here, so a key missing from the record
  // fails the check. With a fallback of 0, an absent latency would pass.
  EXPECT_EQ(record.value("latency", -1), 0);
  EXPECT_EQ(record.value("compute_unit", -1), 2);
  EXPECT_EQ(record.value("execution_data_type", -1), 3);
  EXPECT_EQ(record.at("layer_names"), nlohmann::json::array({"prob"}));
  EXPECT_TRUE(log.has("QK Debug: NNet Constructor called for " + model + ", ovx_classifier"));
  EXPECT_TRUE(log.has("QK Debug: NNet Contructor completed for module ovx_classifier"));
  EXPECT_TRUE(log.contains("QK Debug: engine-compute: Open time taken: "));
  // Without a callback the open runs inside the constructor and no watchdog is started, so none of
  // its lines may appear.
  EXPECT_FALSE(log.contains("init_time_fuse"));
}

TEST_F(NNetTest, BasePathWithoutADotOpensTheModuleDirectory) {
  // The model is placed in a directory named after the module, in a file of the same name. The
  // session below is given only the parent directory and the module name, and has to find it from
  // those.
  script("db/ovx_detector/ovx_detector.json");
  const std::string base = dir.path() + "/db/";
  ASSERT_EQ(base.find('.'), std::string::npos) << "the temporary directory must not contain a dot";
  sd_test::LogCapture log;
  NNet net(base, "ovx_detector", {"prob"}, 0, 1);
  EXPECT_TRUE(net.get_open_status());
  const nlohmann::json record = open_record();
  EXPECT_EQ(record.value("entry_point", ""), "openDLModel");
  EXPECT_EQ(record.value("model_dir", ""), base);
  EXPECT_EQ(record.value("module_name", ""), "ovx_detector");
  EXPECT_TRUE(log.has("QK Debug: Base model parent path: " + base + " for ovx_detector"));
}

TEST_F(NNetTest, APathIsAModelFileOnlyWhenItIsARegularFile) {
  // An application's private directory carries its package name, dots and all.
  script("com.example.camera/files/models.v2/ovx_detector/ovx_detector.json");
  const std::string dotted = dir.path() + "/com.example.camera/files/models.v2/";
  // This creates a directory whose name ends like a model file, so a decision based on the
  // extension alone would choose the wrong entry point.
  script("weights.onnx/ovx_detector/ovx_detector.json");
  const std::string file = script("direct.model.json");
  const struct {
    const char* label;
    std::string path;
    const char* entry_point;
  } cases[] = {
      {"a directory with dots", dotted, "openDLModel"},
      {"a directory named like a model file", dir.path() + "/weights.onnx/", "openDLModel"},
      {"a regular file", file, "openDLModel_direct_latency"},
  };
  for (const auto& c : cases) {
    // All the cases share one record file. Removing it first keeps a case whose open never reached
    // the runtime from passing on the record of the case before it.
    std::remove((dir.path() + "/open.json").c_str());
    NNet net(c.path, "ovx_detector", {"prob"}, 0, 1);
    EXPECT_TRUE(net.get_open_status()) << c.label;
    EXPECT_EQ(open_record().value("entry_point", ""), c.entry_point) << c.label;
  }
}

TEST_F(NNetTest, AFailedOpenNamesWhatWasTried) {
  const std::string failing = script("failing.model.json", R"("faults": {"open": "fail"})");
  // Nothing exists at this path, so it is not a regular file and is searched as a parent directory
  // despite its extension. That is why its message speaks of a directory, while the existing file
  // that fails to open is named as a model file.
  const std::string missing = dir.path() + "/no.such/model.onnx";
  const struct {
    std::string path;
    std::string line;
  } cases[] = {
      {failing, "QK Debug: Model open failed for module ovx_detector, tried the model file " + failing},
      {missing, "QK Debug: Model open failed for module ovx_detector, tried no directory ovx_detector under " +
                    missing + " or the device's roots"},
  };
  for (const auto& c : cases) {
    sd_test::LogCapture log;
    NNet net(c.path, "ovx_detector", {"prob"}, 0, 1);
    EXPECT_FALSE(net.get_open_status()) << c.path;
    EXPECT_TRUE(log.has(c.line)) << c.path;
  }
}

TEST_F(NNetTest, CallbackConstructorReturnsAtOnceAndReportsExactlyOnce) {
  // The delay makes the constructor's return observable: the two checks right after construction
  // have to run within these 50 ms, while the open is still asleep.
  const std::string model = script("cls.json", R"("faults": {"open_delay_ms": 50})");
  sd_test::LogCapture log;
  {
    ProbeNNet net(model, "ovx_classifier", {"prob"}, 0, 1, 42, recorder_callback());
    // The open sleeps 50 ms in the runtime; the constructor must not have waited for it.
    EXPECT_FALSE(net.probe_init_done());
    EXPECT_EQ(recorder.calls(), 0);
    ASSERT_TRUE(recorder.wait());
    EXPECT_TRUE(recorder.success());
    EXPECT_EQ(recorder.module(), "ovx_classifier");
    // This is read as soon as the callback has been heard, so the session must have set its open
    // status before it calls back. A caller may use the session from that moment on.
    EXPECT_TRUE(net.get_open_status());
  }
  // Leaving the block ran the destructor, which joins the opening thread. No further call can
  // arrive, so the count is final and a second report would be seen here.
  EXPECT_EQ(recorder.calls(), 1);
  EXPECT_EQ(open_record().value("latency", -1), 42);
  EXPECT_TRUE(log.has("QK Debug: init_time_fuse_start for ovx_classifier"));
  EXPECT_TRUE(log.has("QK Debug: maximum_allowed_burn_time_for ovx_classifier=10000"));
  // 50 ms of opening end within the first 250 ms poll.
  EXPECT_TRUE(log.has("QK Debug: init_time_fuse_stop for ovx_classifier, time taken=250"));
  EXPECT_TRUE(log.has("QK Debug: Joining init thread in ~NNet for ovx_classifier"));
}

TEST_F(NNetTest, EmptyCallbackOpensSynchronouslyAndDropsTheLatency) {
  const std::string model = script("cls.json");
  sd_test::LogCapture log;
  // An empty function selects the synchronous path even though this is the constructor with a
  // latency. The 42 passed here does not reach the runtime, which records 0, whereas the same
  // value with a real callback is recorded as 42.
  ProbeNNet net(model, "ovx_classifier", {"prob"}, 0, 1, 42, NNet::InitCallback());
  EXPECT_TRUE(net.probe_init_done());
  EXPECT_TRUE(net.get_open_status());
  EXPECT_EQ(open_record().value("latency", -1), 0);
  EXPECT_FALSE(log.contains("init_time_fuse"));
}

TEST_F(NNetTest, FailedOrThrowingOpenReportsFalseOnceAndStaysFailed) {
  struct Case {
    const char* label;
    std::string faults;
    bool logs_exception;
  };
  const std::vector<Case> cases = {
      {"open fails", R"("faults": {"open": "fail"})", false},
      {"open throws", R"("faults": {"open": "throw"})", true},
  };
  int index = 0;
  for (const Case& c : cases) {
    const std::string model = script("case" + std::to_string(index++) + ".json", c.faults);
    // Each case needs its own recorder, because wait() returns at once when any earlier call has
    // been counted. It is declared outside the block below so that it outlives the session that
    // calls it.
    CallbackRecorder calls;
    sd_test::LogCapture log;
    {
      NNet net(model, "ovx_classifier", {"prob"}, 0, 1, 0,
               [&calls](bool ok, std::string module) { calls(ok, module); });
      ASSERT_TRUE(calls.wait()) << c.label;
      EXPECT_FALSE(calls.success()) << c.label;
      EXPECT_FALSE(net.get_open_status()) << c.label;
      // The exception line must be present for a throw and absent for a plain failure, so the two
      // causes stay distinguishable in the log although the caller gets the same false.
      EXPECT_EQ(log.has("Kelvra: TRAX session returned NULL ! Exception thrown in open for module "
                        "ovx_classifier"),
                c.logs_exception)
          << c.label;
      // The failure line is expected as soon as the callback has been heard, so it has to be
      // written before the report.
      EXPECT_TRUE(log.has("QK Debug: NNet Contructor failed for module ovx_classifier")) << c.label;

      log.clear();
      // This is a valid 8 x 6 frame of three bytes per pixel, and the region's corners 0, 0 to 7,
      // 5 are inside it. The refusal below can then come only from the failed open and not from
      // the image.
      std::vector<unsigned char> frame(8 * 6 * 3, 100);
      EXPECT_FALSE(net.forward_pass(frame.data(), 8, 6, 0, 0, 7, 5)) << c.label;
      int d0 = 0, d1 = 0, d2 = 0, d3 = 0;
      EXPECT_EQ(net.get_layer_output("prob", d0, d1, d2, d3), nullptr) << c.label;
      EXPECT_TRUE(log.texts().empty()) << c.label;  // a failed session is silent
    }
    EXPECT_EQ(calls.calls(), 1) << c.label;
  }
}

TEST_F(NNetTest, ThrowingOpenIsLoggedAndReportedAsFailure) {
  const std::string model = script("throw.json", R"("faults": {"open": "throw"})");
  sd_test::LogCapture log;
  // The exception has to be caught inside the constructor. If it escaped, no session would exist
  // and the test would end here instead of reaching the status check.
  NNet net(model, "ovx_verifier", {"prob"}, 0, 1);
  EXPECT_FALSE(net.get_open_status());
  EXPECT_TRUE(log.has("Kelvra: TRAX session returned NULL ! Exception thrown in open for module ovx_verifier"));
  EXPECT_TRUE(log.has("QK Debug: NNet Contructor failed for module ovx_verifier"));
}

TEST_F(NNetTest, WatchdogFiresOnItsOwnThreadWithoutEndingTheProcess) {
  // A budget of 300 ms is longer than one 250 ms poll and shorter than the 1500 ms open, so the
  // watchdog polls twice, at 250 and at 300, and gives up while the open is still running.
  ScopedBurnTime budget(300);
  const std::string model = script("slow.json", R"("faults": {"open_delay_ms": 1500})");
  // The capture is declared before the session so that it still records while the destructor waits
  // for the slow open. The completion line checked below is written only then.
  sd_test::LogCapture log;
  {
    NNet net(model, "ovx_detector", {"prob"}, 0, 1, 0, recorder_callback());
    // The budget ends first: the caller hears of a failed open then, not when the open ends.
    ASSERT_TRUE(recorder.wait());
    EXPECT_FALSE(recorder.success());
    EXPECT_EQ(recorder.module(), "ovx_detector");
  }
  // The open did end, successfully, but that second outcome is not reported.
  EXPECT_TRUE(log.has("QK Debug: NNet Contructor completed for module ovx_detector"));
  EXPECT_EQ(recorder.calls(), 1);
  EXPECT_FALSE(recorder.success());
  EXPECT_TRUE(log.has("QK Debug: maximum_allowed_burn_time_for ovx_detector=300"));
  EXPECT_TRUE(log.has("QK Debug: init_time_fuse for ovx_detector, time taken=250"));
  // The second poll is cut to the 50 ms left of the budget.
  EXPECT_TRUE(log.has("QK Debug: init_time_fuse for ovx_detector, time taken=300"));
  EXPECT_TRUE(
      log.contains("Model initialization for ovx_detector is taking more than 300 ms. "
                   "Expected shorter initilization time."));
  // The stop line belongs to an open that ended in time. After the budget has run out it must stay
  // absent, even though the open succeeded later.
  EXPECT_FALSE(log.contains("init_time_fuse_stop"));
}

TEST_F(NNetTest, WatchdogBudgetPerComputeUnit) {
  // The model is absent, so the open fails, but the object still exists and its watchdog methods
  // can be called directly.
  NNet net(dir.path() + "/absent.json", "ovx_classifier", {"prob"}, 0, 1);
  // The budget follows the unit passed in, not the unit 0 this session was built with. Unit 1 gets
  // 60 seconds, and the other numbers tried get 10 seconds, including 7.
  EXPECT_EQ(net.get_init_burn_time(1), 60000);
  for (int unit : {0, 2, 3, 7}) EXPECT_EQ(net.get_init_burn_time(unit), 10000) << unit;
}

TEST_F(NNetTest, WatchdogWithNoBudgetRaisesAtOnce) {
  NNet net(dir.path() + "/absent.json", "ovx_classifier", {"prob"}, 0, 1);
  for (int budget : {0, -5}) {
    sd_test::LogCapture log;
    try {
      // The watchdog is called directly on the test's thread, so its exception arrives here. With
      // a callback it runs during the background open, where the caller sees only a false report.
      net.init_time_fuse("ovx_classifier", budget);
      ADD_FAILURE() << "no ModelInitError for budget " << budget;
    } catch (const kav::ModelInitError& e) {
      // The message carries the budget as given, so -5 reads "more than -5 ms". The value is not
      // raised to zero first.
      EXPECT_EQ(std::string(e.what()), "Model initialization for ovx_classifier is taking more than " +
                                           std::to_string(budget) + " ms. Expected shorter initilization time.");
    }
    // A "time taken" line is written after each poll. Its absence shows that the budget is checked
    // before the first wait, so a budget of 0 or less costs no 250 ms delay.
    EXPECT_FALSE(log.contains("time taken"));
  }
}

TEST_F(NNetTest, WatchdogStopsAtTheFirstPollAfterTheOpenEnded) {
  NNet net(script("cls.json"), "ovx_classifier", {"prob"}, 0, 1);  // already open: init_done is set
  sd_test::LogCapture log;
  // The budget has room for four polls of 250 ms. Although the open ended before the call, the
  // flag is looked at only after a wait, so exactly one poll is logged and the time reads 250, not
  // 0.
  net.init_time_fuse("ovx_classifier", 1000);
  EXPECT_EQ(log.texts(), (std::vector<std::string>{
                             "QK Debug: init_time_fuse_start for ovx_classifier",
                             "QK Debug: maximum_allowed_burn_time_for ovx_classifier=1000",
                             "QK Debug: init_time_fuse for ovx_classifier, time taken=250",
                             "QK Debug: init_time_fuse_stop for ovx_classifier, time taken=250",
                         }));
}

TEST_F(NNetTest, ForwardPassFeedsTheResizedRegionAsFloatBGR) {
  const std::string model = script("cls.json", "\"save_input\": \"" + dir.path() + "/seen.f32\"");
  ProbeNNet net(model, "ovx_classifier", {"prob"}, 0, 1);
  ASSERT_TRUE(net.get_open_status());

  cv::Mat frame(6, 10, CV_8UC3);
  for (int y = 0; y < frame.rows; ++y) {
    // The three channels change along different directions and stay within a byte: blue rises to
    // 180, green to 200, red falls to 110. Exchanged channels, a transposed image or a wrong
    // region would therefore change the floats compared below.
    for (int x = 0; x < frame.cols; ++x) frame.at<cv::Vec3b>(y, x) = cv::Vec3b(x * 20, y * 40, 200 - x * 10);
  }
  sd_test::LogCapture log;
  ASSERT_TRUE(net.forward_pass(frame.data, 10, 6, 0, 0, 9, 5));
  // The crop size is right minus left and bottom minus top, so the region 0 to 9 gives 9, although
  // the frame is 10 pixels wide.
  EXPECT_EQ(net.probe_crop_width(), 9);
  EXPECT_EQ(net.probe_crop_height(), 5);
  EXPECT_TRUE(log.has("QK Debug: NNet forward pass called"));
  EXPECT_TRUE(log.contains("QK Debug: engine-compute: Execute time taken: "));

  cv::Mat expected;
  // The preprocessor takes a non-const pointer, so it is given a clone and the session's frame
  // stays as it was.
  cv::Mat copy = frame.clone();
  // The expectation is made by the same function the session is expected to use, with the model's
  // input size of 4 x 3 as target. This is why the floats can be compared for exact equality.
  kavora::cropResizeBGR(reinterpret_cast<char*>(copy.data), 10, 6, 0, 0, 9, 5, 4, 3, expected);
  ASSERT_EQ(expected.type(), CV_32FC3);
  ASSERT_TRUE(expected.isContinuous());
  // Copying all 36 floats in one range is valid only when the rows follow each other without
  // padding, which the isContinuous assertion has just established.
  const std::vector<float> want(expected.ptr<float>(), expected.ptr<float>() + 4 * 3 * 3);
  EXPECT_EQ(nnet_test::read_floats(dir.path() + "/seen.f32"), want);

  int d0 = 0, d1 = 0, d2 = 0, d3 = 0;
  const float* prob = net.get_layer_output("prob", d0, d1, d2, d3);
  ASSERT_NE(prob, nullptr);
  EXPECT_EQ((std::vector<int>{d0, d1, d2, d3}), (std::vector<int>{1, 3, 1, 1}));
  // The scripted values are sums of powers of two, so they survive the way through JSON unchanged
  // and need no tolerance.
  EXPECT_EQ((std::vector<float>(prob, prob + 3)), (std::vector<float>{0.25f, 0.5f, 0.25f}));
}

TEST_F(NNetTest, ForwardPassRefusesAnEmptyImage) {
  NNet net(script("cls.json"), "ovx_classifier", {"prob"}, 0, 1);
  // One pixel is enough because the refusal must come before any read of the image. With size 0 x
  // 5 or 5 x 0 there is no pixel to read.
  unsigned char pixel[3] = {0, 0, 0};
  for (auto size : {std::pair<int, int>{0, 5}, std::pair<int, int>{5, 0}}) {
    sd_test::LogCapture log;
    EXPECT_FALSE(net.forward_pass(pixel, size.first, size.second, 0, 0, 0, 0));
    // The whole log is compared, so the refusal is the only line: the usual "forward pass called"
    // line must not precede it.
    EXPECT_EQ(log.texts(),
              std::vector<std::string>{"QK Debug: forward_pass not called since image width or height is 0"});
  }
}

TEST_F(NNetTest, LayerNotDeliveredLogsTheNullAndExceptionLines) {
  // The runtime counts executes from 0, so the 1 in the execute faults makes the second pass fail
  // while the first and third succeed. The layer mbox_loc is requested but never delivered, not
  // even by a successful pass.
  const std::string model = dir.write("m.json", R"({"input": {"width": 2, "height": 2},
      "layers": {"mbox_conf": {"shape": [1, 2], "values": [1, 2]}},
      "faults": {"missing_layers": ["mbox_loc"], "execute": [1]}})");
  NNet net(model, "ovx_detector", {"mbox_loc", "mbox_conf"}, 0, 1);
  ASSERT_TRUE(net.get_open_status());
  std::vector<unsigned char> frame(4 * 4 * 3, 7);
  ASSERT_TRUE(net.forward_pass(frame.data(), 4, 4, 0, 0, 3, 3));

  // The order is part of the expectation. A null layer is turned into a logged exception that is
  // handled inside the call, and the completed line still follows.
  const std::vector<std::string> null_lines = {
      "QK Debug: NNet get layer output called for mbox_loc",
      "QK Debug: NNet get layer output NULL for mbox_loc",
      "QK Debug: Exception in getLayerOutput : Kelvra: TRAX returned NULL for layerName mbox_loc",
      "QK Debug: NNet get layer output completed for mbox_loc",
  };
  {
    sd_test::LogCapture log;
    int d0 = 0, d1 = 0, d2 = 0, d3 = 0;
    EXPECT_EQ(net.get_layer_output("mbox_loc", d0, d1, d2, d3), nullptr);
    EXPECT_EQ(log.texts(), null_lines);
    // One missing layer does not spoil the others of the same execute. This read comes after the
    // log comparison because it writes lines of its own.
    EXPECT_NE(net.get_layer_output("mbox_conf", d0, d1, d2, d3), nullptr);
  }
  // The second execute is scripted to fail: no layer is read, the sizes stay as they were.
  EXPECT_FALSE(net.forward_pass(frame.data(), 4, 4, 0, 0, 3, 3));
  // The nines are values no layer here has, so they show whether a failed read wrote to the sizes.
  // A caller must look at the pointer before it uses them.
  int d0 = 9, d1 = 9, d2 = 9, d3 = 9;
  sd_test::LogCapture log;
  EXPECT_EQ(net.get_layer_output("mbox_conf", d0, d1, d2, d3), nullptr);
  EXPECT_EQ((std::vector<int>{d0, d1, d2, d3}), (std::vector<int>{9, 9, 9, 9}));
  EXPECT_TRUE(log.has("QK Debug: NNet get layer output NULL for mbox_conf"));
  // A later successful execute delivers again.
  EXPECT_TRUE(net.forward_pass(frame.data(), 4, 4, 0, 0, 3, 3));
  EXPECT_NE(net.get_layer_output("mbox_conf", d0, d1, d2, d3), nullptr);
}

// Within a frame, an input identical to one that already ran is answered with that run's layers,
// with one line of its own in place of the runtime's timing line; the execute numbers of the
// scripted sequence show which inputs reached the runtime.
TEST_F(NNetTest, IdenticalInputsInAFrameAreAnsweredWithoutTheRuntime) {
  // Execute n answers with the pair [n, n], so the first value tells which execute produced a
  // layer. Execute 3 is scripted to fail, and its entry is never seen.
  const std::string model = dir.write("seq.json", R"({"input": {"width": 4, "height": 3},
      "layers": {"prob": {"shape": [1, 2], "sequence": [[0, 0], [1, 1], [2, 2], [3, 3], [4, 4], [5, 5]]}},
      "faults": {"execute": [3]}})");
  NNet net(model, "ovx_classifier", {"prob"}, 0, 1);
  ASSERT_TRUE(net.get_open_status());
  cv::Mat frame(6, 8, CV_8UC3);
  // Random pixels make the frame and its mirror image differ, so the two count as different
  // inputs. A uniform frame would equal its own mirror.
  cv::randu(frame, 0, 256);
  cv::Mat mirrored;
  cv::flip(frame, mirrored, 1);

  // The first layer value of a pass: the number of the execute that produced it.
  auto pass = [&](const cv::Mat& image) {
    // The two failures return -1 and -2, which no execute in the sequence can deliver, so they
    // cannot be mistaken for an answer.
    if (!net.forward_pass(image.data, 8, 6, 0, 0, 7, 5)) return -1.0f;
    int d0 = 0, d1 = 0, d2 = 0, d3 = 0;
    float* p = net.get_layer_output("prob", d0, d1, d2, d3);
    // The scripted shape has two dimensions, [1, 2]. The sizes are filled up with ones in front,
    // giving 1, 1, 1, 2.
    EXPECT_EQ((std::vector<int>{d0, d1, d2, d3}), (std::vector<int>{1, 1, 1, 2}));
    if (p == nullptr) return -2.0f;
    const float value = p[0];
    p[0] = -7.0f;  // callers may overwrite what they are handed (the SSD path does)
    return value;
  };

  {
    // The frame lasts as long as this object. Inside it only executes 0 and 1 take place. The two
    // repeats use up no number, which is why the next pass after the block gets 2.
    const NetworkFrame first;
    EXPECT_EQ(pass(frame), 0.0f);
    EXPECT_EQ(pass(mirrored), 1.0f);  // another input runs
    sd_test::LogCapture log;
    EXPECT_EQ(pass(frame), 0.0f);  // the first run's answer, as it was delivered
    EXPECT_EQ(pass(mirrored), 1.0f);
    // Each reused pass logs what a run logs, with the reuse line in place of the timing line.
    const std::vector<std::string> reused_pass = {
        "QK Debug: NNet forward pass called",
        "RX Debug: cropResizeCvtColorBGR w:8, h:6, l:0, t:0, r:7, b:5, tw:4, th:3",
        "QK Debug: cropResizeCvtColorBGR called",
        "QK Debug: cropResizeCvtColorBGR completed",
        "QK Debug: engine-compute: Execute skipped for module ovx_classifier: this frame already ran it on the same "
        "input",
        "QK Debug: NNet get layer output called for prob",
        "QK Debug: NNet get layer output completed for prob"};
    std::vector<std::string> two_passes = reused_pass;
    two_passes.insert(two_passes.end(), reused_pass.begin(), reused_pass.end());
    EXPECT_EQ(log.texts(), two_passes);
  }
  const std::string runtime_line = "QK Debug: engine-compute: Execute time taken: ";
  {
    // Outside a frame every pass runs.
    sd_test::LogCapture log;
    // The same image already ran as execute 0, but that answer ended with its frame. The runtime
    // is asked again and the sequence moves on to 2.
    EXPECT_EQ(pass(frame), 2.0f);
    EXPECT_TRUE(log.contains(runtime_line));
  }
  {
    // A new frame knows nothing of the last one; a failed run (execute 3) is no answer.
    const NetworkFrame second;
    // This pass is execute 3, the failing one. If its input were remembered as done, the next pass
    // would be answered without a run. Instead that pass runs as execute 4, and only its result is
    // reused by the third.
    EXPECT_EQ(pass(frame), -1.0f);
    sd_test::LogCapture log;
    EXPECT_EQ(pass(frame), 4.0f);
    EXPECT_TRUE(log.contains(runtime_line));
    log.clear();
    EXPECT_EQ(pass(frame), 4.0f);
    EXPECT_FALSE(log.contains(runtime_line));
  }
}

TEST_F(NNetTest, DestroyingWhileOpeningWaitsForTheOpen) {
  const std::string model = script("slow.json", R"("faults": {"open_delay_ms": 300})");
  // Both the capture and the fixture's recorder outlive the session, so what the opening thread
  // logs and reports during destruction is kept.
  sd_test::LogCapture log;
  const auto start = std::chrono::steady_clock::now();
  { NNet net(model, "ovx_classifier", {"prob"}, 0, 1, 0, recorder_callback()); }
  const auto waited = std::chrono::steady_clock::now() - start;
  // The destructor returned only after the open had reported.
  EXPECT_EQ(recorder.calls(), 1);
  // The clock was read after the block closed, so the span covers the destructor. The open alone
  // sleeps 300 ms, and a destructor that abandoned the thread would return sooner.
  EXPECT_GE(std::chrono::duration_cast<std::chrono::milliseconds>(waited).count(), 300);
  EXPECT_TRUE(log.has("QK Debug: Joining init thread in ~NNet for ovx_classifier"));
  EXPECT_TRUE(log.has("QK Debug: Closing of Kelvra handle completed in ~NNet for ovx_classifier"));
  EXPECT_TRUE(log.contains("QK Debug: engine-compute: Close time taken: "));
}

TEST(Tensors, ViewsIndexRowsWithoutOwning) {
  float values[6] = {0, 1, 2, 3, 4, 5};
  Tensor2D<float> t2(values, false, 2, 3);
  // The rows are stored one after the other: with 3 columns, element (1, 2) is values[1 * 3 + 2],
  // which is 5.
  EXPECT_EQ(t2.at(1, 2), 5.0f);
  EXPECT_EQ(t2.row(1)[0], 3.0f);
  Tensor3D<float> t3{values, 1, 3, 2};
  // Here the rows have 2 values, so row 2 starts at values[4] and its second value is 5.
  EXPECT_EQ(t3.row(2)[1], 5.0f);
}

TEST(Tensors, AnOwningViewFreesItsArrayOnceAcrossCopies) {
  // Under the address sanitizer a double free or a leak here fails the run.
  Tensor2D<float> owner(new float[4]{1, 2, 3, 4}, true, 2, 2);
  {
    Tensor2D<float> copy = owner;
    // A copy is a plain view and never takes over the array, so it must not be read after its
    // owner is gone. If it kept the flag, the end of this block would free the array under the
    // owner.
    EXPECT_FALSE(copy.owns);
    EXPECT_EQ(copy.at(1, 1), 4.0f);
  }
  Tensor2D<float> moved = std::move(owner);
  EXPECT_TRUE(moved.owns);
  // Reading the moved-from object is intended: a move hands over the flag and clears it in the
  // source, which leaves one owner to free the array.
  EXPECT_FALSE(owner.owns);
  EXPECT_EQ(moved.at(0, 1), 2.0f);
}

}  // namespace
