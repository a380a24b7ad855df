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

#include "support/log_capture.h"
#include "support/record_bytes.h"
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

namespace {

// A callback that runs a frame on the detector it reports for, with what the control thread
// needs to see: that it began, and that it returned.
struct FrameInCallback {
  std::atomic<iudl::SceneDetectorAbstract*> detector{nullptr};
  std::atomic<bool> entered{false};
  std::atomic<bool> returned{false};
  std::vector<char> frame;
  int width = 0;
  int height = 0;

  static FrameInCallback& get() {
    static FrameInCallback f;
    return f;
  }
  static void callback(bool, int) {
    FrameInCallback& f = get();
    f.entered = true;
    iudl::SceneDetectorAbstract* d = f.detector.load();
    if (d != nullptr) {
      iudl::SceneInfo top{};
      d->getTopNSceneInfo(1, top);
      d->execute(f.frame.data(), f.width, f.height, 90, iudl::NV21);
      d->getTopNSceneInfo(1, top);
    }
    f.returned = true;
  }
};

}  // namespace

// The control thread destroys the detector while the completion callback runs a 12-megapixel
// frame on a library thread, or while the models are still opening: destroy returns only once
// the callback has returned (under the address sanitizer, nothing is read after it is freed), and
// a callback that had not begun by then never begins.
TEST(Threads, DestroyWaitsForACallbackRunningAFrame) {
  FrameInCallback& f = FrameInCallback::get();
  f.width = 4000;
  f.height = 3000;
  f.frame = sd_system::camera_buffer(sd_system::test_frame_bgr(f.width, f.height), iudl::NV21);
  const std::vector<std::pair<const char*, iudl::Mode>> modes = {
      {"v8", iudl::OVX}, {"v5", iudl::OVX_VIDEO}, {"v8", iudl::OVX_FRAME}, {"v5", iudl::CH}};
  // When the destroy comes: 2 ms into the callback's frame, or so many ms after initialize returned.
  const int destroy_after_ms[] = {-1, -1, 0, 15, 40};
  for (const auto& [version_id, mode] : modes) {
    ModelDir models;
    install(models, version_id, mode, {}, R"({"open_delay_ms":25})");
    for (const int after : destroy_after_ms) {
      SCOPED_TRACE(std::string(version_id) + " mode " + std::to_string(mode) + " after " + std::to_string(after));
      f.entered = false;
      f.returned = false;
      iudl::SceneDetectorAbstract* d = SceneDetector_initialize();
      f.detector = d;
      ASSERT_EQ(d->initialize(&FrameInCallback::callback, models.root().c_str(), mode), 1);
      if (after < 0) {
        for (int i = 0; i < 5000 && !f.entered; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ASSERT_TRUE(f.entered.load());
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
      } else {
        std::this_thread::sleep_for(std::chrono::milliseconds(after));
      }
      SceneDetector_destroy(d);
      const bool entered = f.entered;
      const bool returned = f.returned;
      f.detector = nullptr;
      EXPECT_EQ(returned, entered);
      if (after < 0) {
        EXPECT_TRUE(returned);
      }
    }
  }
  f.frame.clear();
  f.frame.shrink_to_fit();
}

namespace {

// A callback that destroys its detector and then looks at what the destruction released.
struct DestroyInCallback {
  std::atomic<iudl::SceneDetectorAbstract*> detector{nullptr};
  sd_test::LogCapture* log = nullptr;
  std::vector<std::string> modules;
  std::atomic<int> closed_before_return{-1};

  static DestroyInCallback& get() {
    static DestroyInCallback p;
    return p;
  }
  static void callback(bool ok, int mode) {
    DestroyInCallback& p = get();
    SceneDetector_destroy(p.detector.exchange(nullptr));
    int closed = 0;
    for (const std::string& m : p.modules) {
      closed += p.log->has("QK Debug: Closing of Kelvra handle completed in ~NNet for " + m) ? 1 : 0;
    }
    p.closed_before_return = closed;
    Reports::callback(ok, mode);
  }
};

}  // namespace

// A detector destroyed from inside its callback has closed every network's session and released
// the runtime by the time the destroy returns: nothing of it is left for the library's thread to
// release once the callback has returned.
TEST(Threads, DestroyFromTheCallbackReleasesTheNetworksBeforeItReturns) {
  struct Row {
    const char* version_id;
    iudl::Mode mode;
    const char* faults;
  };
  const Row rows[] = {
      {"v5", iudl::CH, ""},        {"v5", iudl::CH, R"({"open":"fail"})"},
      {"v8", iudl::OVX, ""},       {"v8", iudl::OVX, R"({"open_delay_ms":30})"},
      {"v5", iudl::OVX_VIDEO, ""}, {"v8", iudl::OVX_FRAME, R"({"open":"fail"})"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.version_id) + " mode " + std::to_string(row.mode) + " " + row.faults);
    ModelDir models;
    install(models, row.version_id, row.mode, {}, row.faults);
    Reports::get().take();
    sd_test::LogCapture log;
    DestroyInCallback& p = DestroyInCallback::get();
    p.log = &log;
    p.modules = row.mode == iudl::CH ? std::vector<std::string>{"ovx_verifier"}
                                     : std::vector<std::string>{"ovx_classifier", "ovx_detector"};
    p.closed_before_return = -1;
    iudl::SceneDetectorAbstract* d = SceneDetector_initialize();
    p.detector = d;
    ASSERT_EQ(d->initialize(&DestroyInCallback::callback, models.root().c_str(), row.mode), 1);
    wait_or_end(1, "destroying");
    EXPECT_EQ(p.closed_before_return.load(), static_cast<int>(p.modules.size()));
    // The library's thread may still be on its way out; the log outlives it here.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    p.log = nullptr;
  }
}

namespace {

// The detector's answers that a refused initialize must leave alone.
struct Answers {
  iudl::Version version;
  int idle;
  int categories;
  bool operator==(const Answers& o) const {
    return version == o.version && idle == o.idle && categories == o.categories;
  }
};

Answers answers_of(iudl::SceneDetectorAbstract* d) {
  int cats[iudl::SCENE_SUPPORTED_CATEGORIES_MAX];
  return {d->getModelVersion(), d->getIdleTime(), d->getSupportedSceneCategory(cats)};
}

}  // namespace

// Refused calls, each on a ready detector: nothing changes, no callback comes, frames go on.
TEST(Threads, RefusedInitializeOnAReadyDetectorChangesNothing) {
  ModelDir models;
  install(models, "v2", iudl::OVX);
  Reports::get().take();
  Detector detector;
  ASSERT_EQ(detector.d->initialize(&Reports::callback, models.root().c_str(), iudl::OVX), 1);
  ASSERT_TRUE(Reports::get().wait_for(1));
  Reports::get().take();
  const Answers ready = answers_of(detector.d);
  ASSERT_EQ(ready.version, iudl::V2);
  ASSERT_EQ(ready.idle, 1000);
  ASSERT_EQ(ready.categories, 22);
  const cv::Mat bgr = sd_system::test_frame_bgr(320, 240);
  std::vector<char> nv21 = sd_system::camera_buffer(bgr, iudl::NV21);

  struct Row {
    const char* what;
    const char* path;
    iudl::Mode mode;
  };
  const std::string same = models.root();
  const Row rows[] = {
      {"null path", nullptr, iudl::OVX},
      {"null path, verifier mode", nullptr, iudl::CH},
      {"empty path", "", iudl::OVX_FRAME},
      {"same path, other mode", same.c_str(), iudl::CH},
      {"same path, same mode", same.c_str(), iudl::OVX},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    EXPECT_EQ(detector.d->initialize(&Reports::callback, row.path, row.mode), 0);
    EXPECT_TRUE(answers_of(detector.d) == ready);
    EXPECT_EQ(detector.d->execute(nv21.data(), bgr.cols, bgr.rows, 0, iudl::NV21), 1);
  }
  // The shorter forms name the device's default path and mode.
  EXPECT_EQ(detector.d->initialize(&Reports::callback, ""), 0);
  EXPECT_TRUE(answers_of(detector.d) == ready);
  EXPECT_EQ(detector.d->execute(nv21.data(), bgr.cols, bgr.rows, 0, iudl::NV21), 1);
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_TRUE(Reports::get().take().empty());
}

// Refused calls in a tight loop while frames run: no frame is ever tagged by the rules of the
// refused call's mode (in mode OVX the records' scores would be 0) or refused because of it.
TEST(Threads, RefusedInitializeNeverReachesRunningFrames) {
  ModelDir models;
  install(models, "v8", iudl::OVX_FRAME);
  Reports::get().take();
  Detector detector;
  ASSERT_EQ(detector.d->initialize(&Reports::callback, models.root().c_str(), iudl::OVX_FRAME), 1);
  ASSERT_TRUE(Reports::get().wait_for(1));
  ASSERT_TRUE(Reports::get().take()[0].first);
  const std::string same = models.root();

  std::atomic<bool> frames_done{false};
  int refused_frames = 0;
  int zero_scores = 0;
  std::thread frames([&] {
    const cv::Mat bgr = sd_system::test_frame_bgr(160, 120);
    std::vector<char> nv21 = sd_system::camera_buffer(bgr, iudl::NV21);
    for (int i = 0; i < 250; ++i) {
      if (detector.d->execute(nv21.data(), bgr.cols, bgr.rows, 0, iudl::NV21) != 1) {
        ++refused_frames;
        continue;
      }
      iudl::SceneInfo top{};
      if (detector.d->getTopNSceneInfo(1, top) != 1 || top.score == 0) ++zero_scores;
    }
    frames_done = true;
  });
  int calls = 0;
  while (!frames_done) {
    calls += detector.d->initialize(&Reports::callback, nullptr, iudl::OVX);
    calls += detector.d->initialize(&Reports::callback, same.c_str(), iudl::OVX);
  }
  frames.join();
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(refused_frames, 0);
  EXPECT_EQ(zero_scores, 0);
  EXPECT_EQ(detector.d->getModelVersion(), iudl::V8);
}

namespace {

// A callback that runs frames on the detector while the application's own frame threads run theirs.
struct FramesInCallback {
  std::atomic<iudl::SceneDetectorAbstract*> detector{nullptr};
  std::atomic<int> bad{0};

  static FramesInCallback& get() {
    static FramesInCallback f;
    return f;
  }
  static void callback(bool ok, int mode) {
    FramesInCallback& f = get();
    iudl::SceneDetectorAbstract* d = f.detector.load();
    if (d != nullptr && ok) {
      const cv::Mat bgr = sd_system::test_frame_bgr(200, 150);
      std::vector<char> rgba = sd_system::camera_buffer(bgr, iudl::RGBA);
      for (int i = 0; i < 3; ++i) {
        const int r = d->execute(rgba.data(), bgr.cols, bgr.rows, 270, iudl::RGBA);
        if (r != 0 && r != 1) ++f.bad;
      }
    }
    Reports::callback(ok, mode);
  }
};

std::vector<char> faces_record() {
  RecordBytes faces;
  faces.face(60, 40, 140, 120, 95);
  return faces.take();
}

}  // namespace

// Two frame threads at once (against the header's rule, a natural mistake) and a callback that runs
// frames too: the frames take turns, so no two share the kept buffers or the face information
// (the thread sanitizer sees no race) and every frame ends with 0 or 1.
TEST(Threads, FramesFromSeveralThreadsTakeTurns) {
  ModelDir first;
  install(first, "v6", iudl::OVX);
  ModelDir second;
  install(second, "v5", iudl::OVX_VIDEO);
  Reports::get().take();
  FramesInCallback& plan = FramesInCallback::get();
  plan.bad = 0;
  Detector detector;
  plan.detector = detector.d;
  ASSERT_EQ(detector.d->initialize(&FramesInCallback::callback, first.root().c_str(), iudl::OVX), 1);
  ASSERT_TRUE(Reports::get().wait_for(1));

  std::atomic<int> tagged{0};
  std::atomic<bool> reloaded{false};
  // Frames go on through the reloads (refused while one runs) and a few after the last.
  auto frame_thread = [&](int width, int height, iudl::ImageFormat format, int orientation) {
    const cv::Mat bgr = sd_system::test_frame_bgr(width, height);
    std::vector<char> buffer = sd_system::camera_buffer(bgr, format);
    std::vector<char> faces = faces_record();
    int after = 0;
    for (int i = 0; i < 200000 && after < 20; ++i) {
      if (reloaded) ++after;
      detector.d->setSceneInfo(faces.data(), 1, iudl::FACES);
      const int r = detector.d->execute(buffer.data(), width, height, orientation, format);
      if (r != 0 && r != 1) ++plan.bad;
      tagged += r;
    }
  };
  std::thread a(frame_thread, 320, 240, iudl::NV21, 90);
  std::thread b(frame_thread, 256, 144, iudl::NV12, 0);
  for (int round = 0; round < 4; ++round) {
    const ModelDir& next = round % 2 == 0 ? second : first;
    const iudl::Mode mode = round % 2 == 0 ? iudl::OVX_VIDEO : iudl::OVX;
    ASSERT_EQ(detector.d->initialize(&FramesInCallback::callback, next.root().c_str(), mode), 1);
    ASSERT_TRUE(Reports::get().wait_for(static_cast<std::size_t>(round) + 2));
  }
  reloaded = true;
  a.join();
  b.join();
  plan.detector = nullptr;
  EXPECT_EQ(plan.bad.load(), 0);
  EXPECT_GT(tagged.load(), 0);
  for (const auto& report : Reports::get().take()) EXPECT_TRUE(report.first);
}
