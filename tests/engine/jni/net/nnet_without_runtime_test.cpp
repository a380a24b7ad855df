// A process that cannot find the inference library at all: every network reports that it is not
// open, and nothing is raised.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "net/Classifier.h"
#include "net/ObjectDetector.h"
#include "nnet_fixtures.h"
#include "support/log_capture.h"
#include "utils/dl_loader.h"

namespace {

class WithoutRuntime : public ::testing::Test {
 protected:
  // A non-null handle from the probe is given back before the skip, because GTEST_SKIP returns
  // from SetUp at once. The test body then does not run, so the expectations below apply only
  // where loading fails.
  void SetUp() override {
    void* handle = get_kelvra_lib_handle();
    if (handle != nullptr) {
      release_kelvra_lib_handle(handle);
      GTEST_SKIP() << "an inference library is reachable from this process";
    }
  }
};

TEST_F(WithoutRuntime, SessionReportsFailureThroughTheCallback) {
  // The recorder is declared ahead of the classifier because the callback holds it by reference
  // and must not outlive it. The log capture also sits outside the inner block, so it is still
  // recording when the classifier's destructor writes its closing message.
  nnet_test::CallbackRecorder opened;
  sd_test::LogCapture log;
  {
    Classifier classifier("/models/cls.json", "ovx_classifier", {"prob"}, 0, 1, 0,
                          [&opened](bool ok, std::string module) { opened(ok, module); });
    ASSERT_TRUE(opened.wait());
    EXPECT_FALSE(opened.success());
    EXPECT_EQ(opened.module(), "ovx_classifier");
    EXPECT_FALSE(classifier.get_open_status());
    unsigned char frame[2 * 2 * 3] = {};
    EXPECT_FALSE(classifier.forward_pass(frame, 2, 2, 0, 0, 1, 1));
    int d0 = 0, d1 = 0, d2 = 0, d3 = 0;
    EXPECT_TRUE(classifier.get_softmax("prob", d0, d1, d2, d3).empty());
  }
  // Counting after the destructor has run shows that teardown reports nothing more through the
  // callback.
  EXPECT_EQ(opened.calls(), 1);
  EXPECT_TRUE(log.has("QK Debug: Caught Std runtime Exception - Dynamic loading of libKelvra failed."));
  EXPECT_TRUE(log.has("QK Debug: KelvraWrapper_create symbol not found"));
  EXPECT_TRUE(log.has("QK Debug: NNet Contructor failed for module ovx_classifier"));
  EXPECT_TRUE(log.has("QK Debug: Closing of Kelvra handle completed in ~NNet for ovx_classifier"));
}

TEST_F(WithoutRuntime, DetectorFindsNothing) {
  // No callback is passed here, so the test reads the failure from get_open_status and from the
  // empty results.
  ObjectDetector detector("/models/det.json", "ovx_detector", {"detection_out"}, 0, 1);
  EXPECT_FALSE(detector.get_open_status());
  std::vector<unsigned char> frame(8 * 8 * 3, 0);
  EXPECT_TRUE(detector.get_box_entities_processed(frame.data(), 8, 8, 0, 0, 7, 7, "detection_out").empty());
  int d0 = 0, d1 = 0, d2 = 0, d3 = 0;
  EXPECT_TRUE(detector.get_box_entities(detector.getLayerNames(), d0, d1, d2, d3).empty());
}

}  // namespace
