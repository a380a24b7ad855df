// Each mode's row, against the mode sets its rules were first written for, for every mode value
// and values outside the enumeration; and the configuration's module list built from the row.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "iudl/ModeDescription.h"
#include "iudl/SceneTypes.h"
#include "model_info/ModeProfile.h"
#include "model_info/config.h"
#include "support/temp_dir.h"

namespace {

using iudl::Mode;

std::vector<std::string> names(const char* const* list, int count) {
  return std::vector<std::string>(list, list + count);
}

const std::vector<std::string> kBoth = {"ovx_classifier", "ovx_detector"};
const std::vector<std::string> kVerifier = {"ovx_verifier"};

TEST(ModeProfileRows, EachRuleHoldsForItsModesOnly) {
  using namespace iudl;
  for (int m = -1; m <= 5; ++m) {
    SCOPED_TRACE(m);
    const Mode mode = static_cast<Mode>(m);
    const ModeProfile& p = ModeProfile::of(mode);
    EXPECT_EQ(p.uses_face_metadata, m == OVX || m == OVX_VIDEO);
    EXPECT_EQ(p.starts_on_own_thread, m != OVX && m != OVX_VIDEO && m != OVX_FRAME);
    EXPECT_EQ(p.verifier, m == CH);
    EXPECT_EQ(p.frame_taggers, m == OVX_FRAME);
    EXPECT_EQ(p.drops_face_results, m == CH);
    EXPECT_EQ(p.video_versions, m == OVX_VIDEO);
    EXPECT_EQ(p.late_others_ch_recheck, m == OVX);
    EXPECT_EQ(p.modules.scores_reported, m != OVX && m != OVX_VIDEO);
    EXPECT_EQ(names(p.modules.opened, p.modules.opened_count), m == CH ? kVerifier : kBoth);
    const std::vector<std::string> configured = m == CH                      ? kVerifier
                                                : m == OVX || m == OVX_FRAME ? kBoth
                                                : m == OVX_VIDEO             ? std::vector<std::string>{kBoth[0]}
                                                                             : std::vector<std::string>{};
    EXPECT_EQ(names(p.modules.configured, p.modules.configured_count), configured);
    // The verifier answers alone: a row cannot say it does without opening it.
    EXPECT_EQ(p.verifier, p.opens("ovx_verifier"));
    EXPECT_EQ(p.opens("ovx_detector"), m != CH);
  }
}

TEST(ModeProfileRows, EveryConfiguredModuleIsOpened) {
  for (int m = -1; m <= 5; ++m) {
    SCOPED_TRACE(m);
    const ModeProfile& p = ModeProfile::of(static_cast<Mode>(m));
    for (int i = 0; i < p.modules.configured_count; ++i) EXPECT_TRUE(p.opens(p.modules.configured[i]));
  }
}

// The public description is the row's: what integrators read is what the detector runs on.
TEST(ModeProfileRows, PublicDescriptionIsTheRowsModules) {
  for (int m = -1; m <= 5; ++m) {
    SCOPED_TRACE(m);
    const iudl::ModeDescription d = iudl::ModeDescription::of(static_cast<Mode>(m));
    const ModeProfile& p = ModeProfile::of(static_cast<Mode>(m));
    EXPECT_EQ(names(d.opened, d.opened_count), names(p.modules.opened, p.modules.opened_count));
    EXPECT_EQ(names(d.configured, d.configured_count), names(p.modules.configured, p.modules.configured_count));
    EXPECT_EQ(d.scores_reported, p.modules.scores_reported);
  }
}

// The configuration lists the row's configured modules, in order, and takes the version from the
// first; a mode that configures none keeps the version it had.
TEST(ModeProfileRows, ConfigurationListsTheConfiguredModules) {
  sd_test::TempDir dir;
  dir.write("ovx_classifier/ovx_classifier_cnn.info", R"({"version_id":"v7"})");
  dir.write("ovx_detector/ovx_detector_cnn.info", R"({"version_id":"v8"})");
  dir.write("ovx_verifier/ovx_verifier_cnn.info", R"({"version_id":"v3"})");
  for (int m = -1; m <= 5; ++m) {
    SCOPED_TRACE(m);
    auto config = std::make_shared<Config>();
    config->setModelFilePath(dir.path() + "/");
    config->setMode(static_cast<Mode>(m));
    config->setVersion(iudl::V2);
    list_mode_modules(config);
    std::vector<std::string> listed;
    for (const Tagger_Module& module : config->getModules()) listed.push_back(module.module_name);
    const ModeProfile& p = ModeProfile::of(static_cast<Mode>(m));
    EXPECT_EQ(listed, names(p.modules.configured, p.modules.configured_count));
    const iudl::Version expected = m == iudl::CH ? iudl::V3 : p.modules.configured_count > 0 ? iudl::V7 : iudl::V2;
    EXPECT_EQ(config->getVersion(), expected);
  }
}

}  // namespace
