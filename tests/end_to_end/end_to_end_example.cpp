// The detector as the camera application sees it: created and destroyed through the C entry
// points, used only through the public interface.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "iudl/SceneDetector.h"
#include "iudl/SceneDetectorAbstract.h"
#include "iudl/SceneInfo.h"
#include "iudl/SceneTypes.h"
#include "support/init_reports.h"
#include "support/log_capture.h"
#include "support/temp_dir.h"

namespace {

using sd_test::Reports;

class Detector : public ::testing::Test {
 protected:
  void SetUp() override {
    Reports::get().take();
    detector = SceneDetector_initialize();
    ASSERT_NE(detector, nullptr);
  }
  void TearDown() override { SceneDetector_destroy(detector); }

  std::vector<iudl::SceneInfo> frame_tags() {
    iudl::SceneInfo infos[iudl::SCENE_SUPPORTED_CATEGORIES_MAX];
    int count = iudl::SCENE_SUPPORTED_CATEGORIES_MAX;
    EXPECT_EQ(detector->getFrameTagsSceneInfo(count, infos), 1);
    return std::vector<iudl::SceneInfo>(infos, infos + count);
  }

  iudl::SceneDetectorAbstract* detector = nullptr;
};

}  // namespace

TEST(EntryPoints, CreateAndDestroy) {
  SceneDetector_destroy(nullptr);
  for (int i = 0; i < 3; ++i) {
    iudl::SceneDetectorAbstract* d = SceneDetector_initialize();
    ASSERT_NE(d, nullptr);
    SceneDetector_destroy(d);
  }
}

TEST_F(Detector, AnswersBeforeInitialization) {
  iudl::SceneInfo info{};
  info.score = 42;
  EXPECT_EQ(detector->getTopNSceneInfo(1, info), 0);
  EXPECT_EQ(info.score, 42);
  EXPECT_TRUE(frame_tags().empty());
  EXPECT_EQ(detector->getModelVersion(), iudl::V5);
  int categories[iudl::SCENE_SUPPORTED_CATEGORIES_MAX];
  EXPECT_EQ(detector->getSupportedSceneCategory(categories), 37);
  EXPECT_EQ(categories[0], 0);
  EXPECT_EQ(categories[36], 39);
  EXPECT_EQ(detector->getIdleTime(), 0);
  EXPECT_EQ(detector->getAccThreshold(), 1);
}

TEST_F(Detector, ExecuteRefusedBeforeInitialization) {
  const int w = 64, h = 48;
  std::vector<char> nv21(w * h * 3 / 2, static_cast<char>(128));
  sd_test::LogCapture log;
  EXPECT_EQ(detector->execute(nv21.data(), w, h, 0, iudl::NV21), 0);
  EXPECT_TRUE(log.has("QK Debug: Execute called without proper init completion. Execute aborted !"));
  EXPECT_TRUE(frame_tags().empty());
}

TEST_F(Detector, BadFramesRefused) {
  std::vector<char> buf(16, 0);
  EXPECT_EQ(detector->execute(nullptr, 640, 480, 0, iudl::NV21), 0);
  EXPECT_EQ(detector->execute(buf.data(), -1, 480, 0, iudl::BGR), 0);
  EXPECT_EQ(detector->execute(buf.data(), 641, 480, 0, iudl::NV21), 0);
  EXPECT_EQ(detector->execute(buf.data(), 1 << 30, 1 << 30, 0, iudl::RGBA), 0);
}

TEST_F(Detector, InitializeRefusals) {
  EXPECT_EQ(detector->initialize(&Reports::callback, nullptr), 0);
  EXPECT_EQ(detector->initialize(&Reports::callback, "", iudl::OVX), 0);
  EXPECT_TRUE(Reports::get().take().empty());
}

TEST_F(Detector, ModelDirectoryThatDoesNotInitializeReportsFailure) {
  sd_test::TempDir empty_models;
  const std::string path = empty_models.path() + "/";
  ASSERT_EQ(detector->initialize(&Reports::callback, path.c_str(), iudl::OVX), 1);
  ASSERT_TRUE(Reports::get().wait_for(1));
  auto calls = Reports::get().take();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_FALSE(calls[0].first);
  EXPECT_EQ(calls[0].second, static_cast<int>(iudl::OVX));

  // Still not ready: frames are refused and nothing is reported.
  const int w = 64, h = 48;
  std::vector<char> bgr(w * h * 3, static_cast<char>(128));
  EXPECT_EQ(detector->execute(bgr.data(), w, h, 0, iudl::BGR), 0);
  iudl::SceneInfo info{};
  EXPECT_EQ(detector->getTopNSceneInfo(1, info), 0);

  // A failed initialization may be retried, here in the verifier mode on its own thread. That
  // mode reports what the tagger factory hands back (it loads synchronously), so only the single
  // report and its mode are certain here.
  ASSERT_EQ(detector->initialize(&Reports::callback, path.c_str(), iudl::CH), 1);
  ASSERT_TRUE(Reports::get().wait_for(1));
  calls = Reports::get().take();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].second, static_cast<int>(iudl::CH));
}

TEST_F(Detector, ModelVersionFollowsInfoFile) {
  sd_test::TempDir models;
  models.write("ovx_classifier/ovx_classifier_cnn.info", R"({"version_id":"v7"})");
  const std::string path = models.path() + "/";
  ASSERT_EQ(detector->initialize(&Reports::callback, path.c_str(), iudl::OVX), 1);
  EXPECT_EQ(detector->getModelVersion(), iudl::V7);
  int categories[iudl::SCENE_SUPPORTED_CATEGORIES_MAX];
  EXPECT_EQ(detector->getSupportedSceneCategory(categories), 37);
  ASSERT_TRUE(Reports::get().wait_for(1));
  Reports::get().take();
}

// Scripted models through the inference runtime that the build places beside the library: the
// classifier puts all its probability on one baseline class of the food display tag, the detector
// finds nothing, so the frame is classified as a whole.
TEST_F(Detector, ScriptedModelsTagAFrame) {
  sd_test::TempDir models;
  constexpr int kBaselineClasses = 1132;  // of the v5 taxonomy
  constexpr int kFruitOnPlate = 12;       // a baseline class shown as "Food"
  std::vector<float> prob(kBaselineClasses, 0.0f);
  prob[kFruitOnPlate] = 1.0f;
  models.write("ovx_classifier/prob.f32",
               std::string(reinterpret_cast<const char*>(prob.data()), prob.size() * sizeof(float)));
  models.write("ovx_classifier/ovx_classifier.json",
               R"({"input":{"width":224,"height":224},)"
               R"("layers":{"prob":{"shape":[1,1132,1,1],"values":{"file":"prob.f32"}}}})");
  models.write("ovx_detector/ovx_detector.json",
               R"({"input":{"width":300,"height":300},)"
               R"("layers":{"detection_out":{"shape":[1,1,1,7],"values":{"fill":0}}}})");
  for (const char* m : {"ovx_classifier", "ovx_detector"}) {
    models.write(std::string(m) + "/" + m + "_cnn.info", R"({"version_id":"v5","model_type":"cpu"})");
  }
  const std::string path = models.path() + "/";
  ASSERT_EQ(detector->initialize(&Reports::callback, path.c_str(), iudl::OVX_FRAME), 1);
  ASSERT_TRUE(Reports::get().wait_for(1));
  const auto calls = Reports::get().take();
  ASSERT_EQ(calls.size(), 1u);
  ASSERT_TRUE(calls[0].first) << "the scripted models did not open";
  EXPECT_EQ(calls[0].second, static_cast<int>(iudl::OVX_FRAME));
  EXPECT_EQ(detector->getModelVersion(), iudl::V5);

  const int w = 640, h = 480;
  std::vector<char> nv21(w * h * 3 / 2, static_cast<char>(128));
  ASSERT_EQ(detector->execute(nv21.data(), w, h, 0, iudl::NV21), 1);
  iudl::SceneInfo top{};
  ASSERT_EQ(detector->getTopNSceneInfo(1, top), 1);
  EXPECT_EQ(top.scene_category, iudl::SCENE_FOOD);
  EXPECT_STREQ(top.display_string, "Food");
  EXPECT_GT(top.score, 0);
  EXPECT_LE(top.score, 100);
  // A whole-frame tag carries no box.
  EXPECT_EQ(top.width, 0);
  EXPECT_EQ(top.height, 0);

  // The same path again is refused: the detector is already initialized for it.
  EXPECT_EQ(detector->initialize(&Reports::callback, path.c_str(), iudl::OVX_FRAME), 0);
}

TEST_F(Detector, MetadataInput) {
  // One face record: bounds (bottom, left, right, top), score, id, then eyes and mouth.
  std::vector<char> face(48, 0);
  const int32_t values[] = {300, 100, 300, 100, 90, 1};
  std::memcpy(face.data(), values, sizeof(values));
  EXPECT_EQ(detector->setSceneInfo(face.data(), 1, iudl::FACES), 1);
  EXPECT_EQ(detector->setSceneInfo(face.data(), 1, static_cast<iudl::MetaInfo>(7)), 1);
  EXPECT_EQ(detector->setSceneInfo(nullptr, 1, iudl::FACES), 0);
  EXPECT_EQ(detector->setSceneInfo(face.data(), 0, iudl::FACES), 0);
}
