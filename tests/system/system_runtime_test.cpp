// The product library where the inference runtime is missing, or lacks its open operations. The
// library is loaded from a directory of its own (a copy of it), so that the runtime beside the
// build's library is out of reach: what the library finds there is what this program placed.

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/log_capture.h"
#include "system_support.h"

using sd_system::ModelDir;
using sd_system::Reports;

namespace {

using Create = iudl::SceneDetectorAbstract* (*)();
using Destroy = void (*)(iudl::SceneDetectorAbstract*);

// The library copied into SD_RUNTIME_DIR and opened from there, with its two entry points.
struct Library {
  void* handle = nullptr;
  Create create = nullptr;
  Destroy destroy = nullptr;

  Library() {
    const std::filesystem::path dir(SD_RUNTIME_DIR);
    std::filesystem::create_directories(dir);
    const std::filesystem::path copy = dir / "libscene_detector.so";
    std::filesystem::copy_file(SD_PRODUCT_LIB, copy, std::filesystem::copy_options::overwrite_existing);
    handle = dlopen(copy.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) return;
    create = reinterpret_cast<Create>(dlsym(handle, "SceneDetector_initialize"));
    destroy = reinterpret_cast<Destroy>(dlsym(handle, "SceneDetector_destroy"));
  }
  ~Library() {
    if (handle != nullptr) dlclose(handle);
  }
};

Library& library() {
  static Library lib;
  return lib;
}

void install(ModelDir& models) {
  for (const char* m : {"ovx_classifier", "ovx_detector", "ovx_verifier"}) models.info(m, "v5");
  models.classifier("ovx_classifier", sd_system::probs_for(iudl::V5, iudl::OVX, {{"Food", 1.0f}}));
  models.classifier("ovx_verifier", sd_system::probs_for(iudl::V5, iudl::CH, {{"CH", 1.0f}}));
  models.detector({});
}

}  // namespace

TEST(RuntimeUnavailable, EveryModeReportsFailureOnceAndRefusesFrames) {
  Library& lib = library();
  ASSERT_NE(lib.handle, nullptr) << dlerror();
  ASSERT_NE(lib.create, nullptr);
  ASSERT_NE(lib.destroy, nullptr);
#ifdef SD_EXPECT_NO_RUNTIME
  // Nothing of that name is reachable from here: the failure below is the missing library's.
  void* probe = dlopen("libKelvra.camera.corvane.so", RTLD_NOW | RTLD_LOCAL);
  ASSERT_EQ(probe, nullptr) << "a runtime is reachable; the test would not show what it claims";
#endif

  const cv::Mat bgr = sd_system::test_frame_bgr(320, 240);
  for (iudl::Mode mode : {iudl::OVX, iudl::CH, iudl::OVX_VIDEO, iudl::OVX_FRAME}) {
    SCOPED_TRACE(mode);
    Reports::get().take();
    ModelDir models;
    install(models);
    sd_test::LogCapture log;
    iudl::SceneDetectorAbstract* detector = lib.create();
    ASSERT_NE(detector, nullptr);
    ASSERT_EQ(detector->initialize(&Reports::callback, models.root().c_str(), mode), 1);
    ASSERT_TRUE(Reports::get().wait_for(1));
    std::vector<char> nv21 = sd_system::camera_buffer(bgr, iudl::NV21);
    EXPECT_EQ(detector->execute(nv21.data(), bgr.cols, bgr.rows, 0, iudl::NV21), 0);
    iudl::SceneInfo info{};
    EXPECT_EQ(detector->getTopNSceneInfo(1, info), 0);
    lib.destroy(detector);
    EXPECT_EQ(Reports::get().take(), (std::vector<std::pair<bool, int>>{{false, static_cast<int>(mode)}}));
#ifdef SD_EXPECT_NO_RUNTIME
    EXPECT_TRUE(log.has("QK Debug: KelvraWrapper_create symbol not found"));
    EXPECT_TRUE(log.contains("Dynamic loading of libKelvra_aidl.camera.corvane.so from "));
#else
    EXPECT_TRUE(log.has("QK Debug: Dynamic loading of libKelvra successfull from LD DIR"));
    EXPECT_TRUE(log.has("QK Debug: KelvraWrapper_openDLModel symbol not found"));
    EXPECT_TRUE(log.has("QK Debug: KelvraWrapper_openDLModel_direct_latency symbol not found"));
    EXPECT_FALSE(log.contains("KelvraWrapper_create symbol not found"));
#endif
  }
}
