// Two decisions of the initialization, checked on the real factory, networks and host runtime (the
// engine linked statically, for the seams that the product library does not export):
// - in the modes whose networks open in the background, a factory that builds no tagger is
//   reported as one (false, mode), after the networks have reported;
// - a model open that outlasts the watchdog is reported as a failed open, once, while the open
//   itself is still running.

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "core/SceneDetectorImpl.h"
#include "iudl/SceneDetector.h"
#include "model_info/config.h"
#include "net/NNet.h"
#include "support/log_capture.h"
#include "support/scoped_burn_time.h"
#include "system_support.h"
#include "tagger/factory/tagger_factory.h"

using sd_system::ModelDir;
using sd_system::Reports;

namespace {

sd_test::LogCapture* g_log = nullptr;
// How many module reports the factory had logged when the application heard of the outcome.
std::vector<int> g_status_lines_at_report;

void recording_callback(bool ok, int mode) {
  int lines = 0;
  if (g_log != nullptr) {
    for (const std::string& t : g_log->texts()) {
      if (t.rfind("QK Debug: taggerinitdone=", 0) == 0) ++lines;
    }
  }
  g_status_lines_at_report.push_back(lines);
  Reports::callback(ok, mode);
}

void install(ModelDir& models, const std::string& classifier_faults = "") {
  for (const char* m : {"ovx_classifier", "ovx_detector", "ovx_verifier"}) models.info(m, "v5");
  models.classifier("ovx_classifier", sd_system::probs_for(iudl::V5, iudl::OVX, {{"Food", 1.0f}}), classifier_faults);
  models.classifier("ovx_verifier", sd_system::probs_for(iudl::V5, iudl::CH, {{"CH", 1.0f}}));
  models.detector({});
}

using sd_test::ScopedBurnTime;

}  // namespace

TEST(InitializationDecisions, NoTaggerInBackgroundModesReportsFalseOnceAfterTheModules) {
  const cv::Mat bgr = sd_system::test_frame_bgr(320, 240);
  for (iudl::Mode mode : {iudl::OVX, iudl::OVX_VIDEO, iudl::OVX_FRAME}) {
    SCOPED_TRACE(mode);
    Reports::get().take();
    g_status_lines_at_report.clear();
    ModelDir models;
    install(models);
    sd_test::LogCapture log;
    g_log = &log;
    {
      iudl::SceneDetector detector;
      // The real factory, asked for a version that no model version string selects.
      detector.impl()->set_tagger_factory_maker([] {
        auto factory = std::make_shared<TaggerFactory_NX>();
        return [factory](std::shared_ptr<Config> config, std::function<void(bool)> completion) {
          auto unserved = std::make_shared<Config>(*config);
          unserved->setVersion(static_cast<iudl::Version>(11));
          return factory->get_tagger(unserved, std::move(completion));
        };
      });
      ASSERT_EQ(detector.initialize(&recording_callback, models.root().c_str(), mode), 1);
      ASSERT_TRUE(Reports::get().wait_for(1));
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      EXPECT_EQ(Reports::get().snapshot(), (std::vector<std::pair<bool, int>>{{false, static_cast<int>(mode)}}));
      ASSERT_EQ(g_status_lines_at_report.size(), 1u);
      EXPECT_EQ(g_status_lines_at_report[0], 2) << "reported before both modules had reported";

      std::vector<char> nv21 = sd_system::camera_buffer(bgr, iudl::NV21);
      EXPECT_EQ(detector.execute(nv21.data(), bgr.cols, bgr.rows, 0, iudl::NV21), 0);
      // Not stuck initializing: a new initialization may start.
      EXPECT_FALSE(detector.impl()->is_init_in_progress());
      EXPECT_FALSE(detector.impl()->is_initialized());
    }
    g_log = nullptr;
    EXPECT_EQ(Reports::get().snapshot().size(), 1u);
  }
}

TEST(InitializationDecisions, WatchdogReportsAFailedOpenWhileTheOpenRuns) {
  ScopedBurnTime budget(300);
  ModelDir models;
  install(models, R"({"open_delay_ms":1500})");
  Reports::get().take();
  sd_test::LogCapture log;
  const auto start = std::chrono::steady_clock::now();
  {
    iudl::SceneDetector detector;
    ASSERT_EQ(detector.initialize(&Reports::callback, models.root().c_str(), iudl::OVX), 1);
    ASSERT_TRUE(Reports::get().wait_for(1, 5));
    const auto reported_after = std::chrono::steady_clock::now() - start;
    EXPECT_LT(reported_after, std::chrono::milliseconds(1400)) << "the report waited for the open to end";
    EXPECT_EQ(Reports::get().snapshot(), (std::vector<std::pair<bool, int>>{{false, static_cast<int>(iudl::OVX)}}));
    EXPECT_TRUE(
        log.has("QK Debug: ModelInitError: Model initialization for ovx_classifier is taking more than "
                "300 ms. Expected shorter initilization time."));
    const cv::Mat bgr = sd_system::test_frame_bgr(320, 240);
    std::vector<char> nv21 = sd_system::camera_buffer(bgr, iudl::NV21);
    EXPECT_EQ(detector.execute(nv21.data(), bgr.cols, bgr.rows, 0, iudl::NV21), 0);
  }  // waits for the slow open to end
  // The open finished successfully later; it is not reported a second time.
  EXPECT_TRUE(log.has("QK Debug: NNet Contructor completed for module ovx_classifier"));
  EXPECT_EQ(Reports::get().snapshot().size(), 1u);
}

// An open that ends within the budget is reported by the open itself, and only once.
TEST(InitializationDecisions, OpenWithinTheBudgetIsReportedByTheOpen) {
  ScopedBurnTime budget(1000);
  ModelDir models;
  install(models, R"({"open_delay_ms":300})");
  Reports::get().take();
  sd_test::LogCapture log;
  {
    iudl::SceneDetector detector;
    ASSERT_EQ(detector.initialize(&Reports::callback, models.root().c_str(), iudl::OVX_FRAME), 1);
    ASSERT_TRUE(Reports::get().wait_for(1, 5));
  }
  EXPECT_EQ(Reports::get().snapshot(), (std::vector<std::pair<bool, int>>{{true, static_cast<int>(iudl::OVX_FRAME)}}));
  EXPECT_FALSE(log.contains("ModelInitError"));
}

namespace {

void throw_from_watchdog_report(bool ok, int mode) {
  Reports::callback(ok, mode);
  throw 42;
}

}  // namespace

// A callback that throws something other than a standard exception while the watchdog reports
// (from inside the watchdog's own handler) is caught and logged: the process goes on.
TEST(InitializationDecisions, ThrowingCallbackOnTheWatchdogsReportIsCaught) {
  ScopedBurnTime budget(100);
  ModelDir models;
  install(models, R"({"open_delay_ms":400})");
  Reports::get().take();
  sd_test::LogCapture log;
  {
    iudl::SceneDetector detector;
    ASSERT_EQ(detector.initialize(&throw_from_watchdog_report, models.root().c_str(), iudl::OVX), 1);
    ASSERT_TRUE(Reports::get().wait_for(1, 5));
    for (int i = 0; i < 500 && !log.has("QK Debug: Exception - not a standard exception"); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  }
  EXPECT_EQ(Reports::get().snapshot(), (std::vector<std::pair<bool, int>>{{false, static_cast<int>(iudl::OVX)}}));
  EXPECT_TRUE(log.contains("ModelInitError"));
  EXPECT_TRUE(log.has("QK Debug: Exception - not a standard exception"));
}
