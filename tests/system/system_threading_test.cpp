// The detector's threads meeting through the public interface: networks reporting at the same
// moment, result queries from another thread while frames run, destruction while models load.
// Built for the thread sanitizer as well.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "system_support.h"

using sd_system::DetRow;
using sd_system::ModelDir;
using sd_system::Reports;

namespace {

void install(ModelDir& models, const std::string& version_id, iudl::Mode mode, const std::vector<DetRow>& rows = {},
             const std::string& faults = "") {
  const iudl::Version v = sd_system::version_of(version_id, mode);
  for (const char* m : {"ovx_classifier", "ovx_detector", "ovx_verifier"}) models.info(m, version_id);
  models.classifier("ovx_classifier", sd_system::probs_for(v, mode == iudl::CH ? iudl::OVX : mode, {{"Food", 1.0f}}),
                    faults);
  models.classifier("ovx_verifier", sd_system::probs_for(v, iudl::CH, {{"CH", 1.0f}}), faults);
  models.detector(rows);
}

struct Detector {
  iudl::SceneDetectorAbstract* d = SceneDetector_initialize();
  ~Detector() { SceneDetector_destroy(d); }
};

}  // namespace

// Two networks without any delay open and report at about the same moment, round after round:
// the application hears exactly one (true, mode) each time.
TEST(Threads, BothModulesReportingAtOnceGiveOneReport) {
  ModelDir models;
  install(models, "v7", iudl::OVX);
  for (int round = 0; round < 6; ++round) {
    SCOPED_TRACE(round);
    Reports::get().take();
    {
      Detector detector;
      ASSERT_EQ(detector.d->initialize(&Reports::callback, models.root().c_str(), iudl::OVX), 1);
      ASSERT_TRUE(Reports::get().wait_for(1));
    }
    EXPECT_EQ(Reports::get().take(), (std::vector<std::pair<bool, int>>{{true, static_cast<int>(iudl::OVX)}}));
  }
}

// While frames run on one thread, another reads the results: every answer is a whole record of a
// frame (the records are copied under the result lock), never a torn one. The record's text points
// into the detector's own results, which the next frame replaces: a reader on another thread may
// hold the pointer but must not read through it while frames run, so only the copied fields are
// looked at here.
TEST(Threads, QueriesFromAnotherThreadDuringExecute) {
  const DetRow text{4, 0.8f, 0.1f, 0.05f, 0.9f, 0.85f};
  const DetRow person_in_text{2, 0.9f, 0.4f, 0.3f, 0.6f, 0.7f};
  ModelDir models;
  install(models, "v6", iudl::OVX, {text, person_in_text});
  Reports::get().take();
  Detector detector;
  ASSERT_EQ(detector.d->initialize(&Reports::callback, models.root().c_str(), iudl::OVX), 1);
  ASSERT_TRUE(Reports::get().wait_for(1));
  ASSERT_TRUE(Reports::get().snapshot()[0].first);

  const cv::Mat bgr = sd_system::test_frame_bgr(320, 240);
  std::vector<char> nv21 = sd_system::camera_buffer(bgr, iudl::NV21);
  std::atomic<bool> running{true};
  std::atomic<int> answers{0};
  std::atomic<int> bad{0};
  std::thread reader([&] {
    while (running.load()) {
      iudl::SceneInfo top{};
      if (detector.d->getTopNSceneInfo(1, top) == 1) {
        ++answers;
        if (top.display_string == nullptr || top.scene_category != iudl::SCENE_TEXT || top.width <= 0 ||
            top.height <= 0) {
          ++bad;
        }
      }
      iudl::SceneInfo infos[4];
      int count = 4;
      detector.d->getFrameTagsSceneInfo(count, infos);
      if (count > 1) ++bad;
      if (count == 1 &&
          (infos[0].display_string == nullptr || infos[0].scene_category != iudl::SCENE_TEXT || infos[0].width <= 0)) {
        ++bad;
      }
      if (detector.d->getIdleTime() != 0 || detector.d->getModelVersion() != iudl::V6 ||
          detector.d->getAccThreshold() != 1) {
        ++bad;
      }
    }
  });
  int tagged = 0;
  for (int i = 0; i < 30; ++i) tagged += detector.d->execute(nv21.data(), bgr.cols, bgr.rows, (i % 4) * 90, iudl::NV21);
  running = false;
  reader.join();
  EXPECT_EQ(tagged, 30);
  // Once the frames have stopped, the text may be read.
  iudl::SceneInfo top{};
  ASSERT_EQ(detector.d->getTopNSceneInfo(1, top), 1);
  EXPECT_STREQ(top.display_string, "Text");
  EXPECT_GT(answers.load(), 0);
  EXPECT_EQ(bad.load(), 0);
}

// Destroying the detector while its verifier-mode initialization thread is still loading waits for
// the thread: the one report has arrived when destroy returns.
TEST(Threads, DestructionWhileVerifierInitializationRuns) {
  ModelDir models;
  install(models, "v5", iudl::CH, {}, R"({"open_delay_ms":300})");
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    Reports::get().take();
    iudl::SceneDetectorAbstract* d = SceneDetector_initialize();
    ASSERT_EQ(d->initialize(&Reports::callback, models.root().c_str(), iudl::CH), 1);
    if (round == 1) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    SceneDetector_destroy(d);
    EXPECT_EQ(Reports::get().take(), (std::vector<std::pair<bool, int>>{{true, static_cast<int>(iudl::CH)}}));
  }
}

// Destroying the detector while its networks still open in the background: the destruction waits
// for them, and the application hears at most one report.
TEST(Threads, DestructionWhileBackgroundOpensRun) {
  ModelDir models;
  install(models, "v8", iudl::OVX_FRAME, {}, R"({"open_delay_ms":200})");
  Reports::get().take();
  {
    Detector detector;
    ASSERT_EQ(detector.d->initialize(&Reports::callback, models.root().c_str(), iudl::OVX_FRAME), 1);
  }
  EXPECT_LE(Reports::get().take().size(), 1u);
}

namespace {

// What the application's callback does with the detector it was handed, and what it saw. The
// callback is a plain function, so the detector and the plan reach it through here.
struct CallbackPlan {
  std::atomic<iudl::SceneDetectorAbstract*> detector{nullptr};
  bool destroy = false;
  bool run_frame = false;
  std::string retry_path;  // an initialize made from inside the callback, when set
  // Seen inside the callback (read once the report has arrived).
  int frame_result = -1;
  int query_count = -1;
  int retry_result = -1;
  iudl::Version version_after_retry = iudl::V2;

  static CallbackPlan& get() {
    static CallbackPlan p;
    return p;
  }
  void reset() {
    detector = nullptr;
    destroy = run_frame = false;
    retry_path.clear();
    frame_result = query_count = retry_result = -1;
  }
  static void callback(bool ok, int mode) {
    CallbackPlan& p = get();
    iudl::SceneDetectorAbstract* d = p.detector.load();
    if (d != nullptr && p.run_frame) {
      const cv::Mat bgr = sd_system::test_frame_bgr(320, 240);
      std::vector<char> nv21 = sd_system::camera_buffer(bgr, iudl::NV21);
      p.frame_result = d->execute(nv21.data(), bgr.cols, bgr.rows, 0, iudl::NV21);
      iudl::SceneInfo infos[4];
      int count = 4;
      d->getFrameTagsSceneInfo(count, infos);
      p.query_count = count;
    }
    if (d != nullptr && !p.retry_path.empty()) {
      p.retry_result = d->initialize(&CallbackPlan::callback, p.retry_path.c_str(), static_cast<iudl::Mode>(mode));
      p.version_after_retry = d->getModelVersion();
    }
    if (d != nullptr && p.destroy) SceneDetector_destroy(p.detector.exchange(nullptr));
    Reports::callback(ok, mode);
  }
};

// A callback that never returns leaves a detector that cannot be destroyed: nothing more can run.
void wait_or_end(std::size_t reports, const char* what) {
  if (!Reports::get().wait_for(reports, 10)) {
    ADD_FAILURE() << "no return from the completion callback: " << what;
    std::_Exit(1);
  }
}

}  // namespace

// An application may drop the detector from its completion callback, after a failed
// initialization or a good one, in every mode: no abort, and (under the sanitizers) nothing used
// after it is freed and nothing left behind.
TEST(Threads, DestructionFromInsideTheCompletionCallback) {
  const std::vector<std::pair<const char*, iudl::Mode>> modes = {
      {"v8", iudl::OVX}, {"v5", iudl::OVX_VIDEO}, {"v8", iudl::OVX_FRAME}, {"v5", iudl::CH}};
  for (const auto& [version_id, mode] : modes) {
    for (const bool failing : {true, false}) {
      SCOPED_TRACE(std::string(version_id) + " mode " + std::to_string(mode) + (failing ? " failing" : " opening"));
      ModelDir models;
      install(models, version_id, mode, {}, failing ? R"({"open":"fail"})" : R"({"open_delay_ms":50})");
      Reports::get().take();
      CallbackPlan& plan = CallbackPlan::get();
      plan.reset();
      plan.destroy = true;
      iudl::SceneDetectorAbstract* d = SceneDetector_initialize();
      plan.detector = d;
      ASSERT_EQ(d->initialize(&CallbackPlan::callback, models.root().c_str(), mode), 1);
      wait_or_end(1, "destroying");
      EXPECT_EQ(Reports::get().take(), (std::vector<std::pair<bool, int>>{{!failing, static_cast<int>(mode)}}));
      EXPECT_EQ(plan.detector.load(), nullptr);
    }
  }
}

// The callback may run a frame and read the results in every mode: no lock of the detector is
// held while it runs.
TEST(Threads, FramesAndQueriesFromInsideTheCompletionCallback) {
  const std::vector<std::pair<const char*, iudl::Mode>> modes = {
      {"v8", iudl::OVX}, {"v5", iudl::OVX_VIDEO}, {"v8", iudl::OVX_FRAME}, {"v5", iudl::CH}};
  for (const auto& [version_id, mode] : modes) {
    SCOPED_TRACE(std::string(version_id) + " mode " + std::to_string(mode));
    ModelDir models;
    install(models, version_id, mode);
    Reports::get().take();
    CallbackPlan& plan = CallbackPlan::get();
    plan.reset();
    plan.run_frame = true;
    Detector detector;
    plan.detector = detector.d;
    ASSERT_EQ(detector.d->initialize(&CallbackPlan::callback, models.root().c_str(), mode), 1);
    wait_or_end(1, "running a frame");
    plan.detector = nullptr;
    EXPECT_EQ(Reports::get().take(), (std::vector<std::pair<bool, int>>{{true, static_cast<int>(mode)}}));
    EXPECT_EQ(plan.frame_result, 1);
    EXPECT_GE(plan.query_count, 1);
  }
}

// The callback marks the end of an initialization: a retry once it has returned is accepted every
// time, while one made from inside it is refused and changes nothing.
TEST(Threads, InitializeFromInsideAndAfterTheCallback) {
  ModelDir failing;
  install(failing, "v5", iudl::CH, {}, R"({"open":"fail"})");
  ModelDir other;
  install(other, "v7", iudl::CH);
  Reports::get().take();
  CallbackPlan& plan = CallbackPlan::get();
  plan.reset();
  Detector detector;
  plan.detector = detector.d;
  plan.retry_path = other.root();
  for (int round = 0; round < 8; ++round) {
    SCOPED_TRACE(round);
    // Alternate the path so that the call is never refused for naming the same models.
    ASSERT_EQ(detector.d->initialize(&CallbackPlan::callback, failing.root().c_str(), iudl::CH), 1);
    wait_or_end(1, "retrying");
    EXPECT_EQ(Reports::get().take(), (std::vector<std::pair<bool, int>>{{false, static_cast<int>(iudl::CH)}}));
    EXPECT_EQ(plan.retry_result, 0);
    EXPECT_EQ(plan.version_after_retry, iudl::V5);
  }
  plan.detector = nullptr;
  EXPECT_EQ(detector.d->getModelVersion(), iudl::V5);
}
