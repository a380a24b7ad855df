// Initialization over info files that are not regular files: the defaults apply and the
// application's callback still comes.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <string>

#include "system_support.h"

using sd_system::ModelDir;
using sd_system::Reports;

// Puts a directory, a fifo and a link to /dev/zero in turn where the classifier's info file
// belongs, and expects initialization to end in one successful report for the mode. A plain read
// could block on the fifo, which has no writer, or never reach the end of /dev/zero.
TEST(SystemInfoFiles, InitializeReportsWhenTheClassifierInfoFileIsNoRegularFile) {
  const std::string info = "ovx_classifier/ovx_classifier_cnn.info";
  const std::pair<const char*, std::function<void(ModelDir&)>> kinds[] = {
      {"directory", [&](ModelDir& m) { ASSERT_EQ(::mkdir(m.file(info).c_str(), 0700), 0); }},
      {"fifo", [&](ModelDir& m) { ASSERT_EQ(::mkfifo(m.file(info).c_str(), 0600), 0); }},
      {"link to /dev/zero", [&](ModelDir& m) { ASSERT_EQ(::symlink("/dev/zero", m.file(info).c_str()), 0); }},
  };
  for (const auto& kind : kinds) {
    SCOPED_TRACE(kind.first);
    ModelDir models;
    // The default version the classifier's info file falls back to.
    const iudl::Version v = sd_system::version_of("v4", iudl::OVX);
    models.info("ovx_detector", "v4");
    models.classifier("ovx_classifier", sd_system::probs_for(v, iudl::OVX, {{"Food", 1.0f}}));
    models.detector({});
    // Runs after classifier(), whose writes put the module directory in place; no info() call is
    // made for ovx_classifier, because mkdir, mkfifo and symlink fail on an existing path.
    kind.second(models);
    // Reports is shared by all rounds, so it is emptied first; otherwise an earlier report could
    // satisfy wait_for(1) below.
    Reports::get().take();
    iudl::SceneDetectorAbstract* detector = SceneDetector_initialize();
    ASSERT_NE(detector, nullptr);
    EXPECT_EQ(detector->initialize(&Reports::callback, models.root().c_str(), iudl::OVX), 1);
    EXPECT_TRUE(Reports::get().wait_for(1));
    const auto calls = Reports::get().take();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_TRUE(calls[0].first);
    EXPECT_EQ(calls[0].second, static_cast<int>(iudl::OVX));
    SceneDetector_destroy(detector);
  }
}
