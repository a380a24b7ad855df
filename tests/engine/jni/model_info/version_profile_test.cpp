// The core's rules per version, as the profile states them, against the version sets they were
// first written for: every version value, and values outside the enumeration, in every mode.

#include <gtest/gtest.h>

#include "iudl/SceneTypes.h"
#include "model_info/VersionProfile.h"

namespace {

using iudl::Version;

bool among(int v, std::initializer_list<Version> set) {
  for (Version s : set) {
    if (v == s) return true;
  }
  return false;
}

TEST(VersionProfileCoreRules, EachRuleHoldsForItsVersionsOnly) {
  using namespace iudl;
  for (int v = -1; v <= 12; ++v) {
    SCOPED_TRACE(v);
    const VersionProfile::CoreRules& rules = VersionProfile::of(static_cast<Version>(v)).core;
    EXPECT_EQ(rules.text_invalid_first, among(v, {V7, V8}));
    EXPECT_EQ(rules.face_recheck, among(v, {V4, V5, V5_VIDEO, V6, V7, V8}));
    EXPECT_EQ(rules.face_text_recheck, among(v, {V6, V7, V8}));
    EXPECT_EQ(rules.rules_before_records, v == V2);
    const VersionProfile::FaceRule expected_rule = v == V2         ? VersionProfile::FaceRule::FaceAndPeopleArePerson
                                                   : v == V5_VIDEO ? VersionProfile::FaceRule::FaceIsPerson
                                                                   : VersionProfile::FaceRule::Keep;
    EXPECT_EQ(rules.face_rule, expected_rule);
    for (Mode mode : {OVX, CH, OVX_VIDEO, OVX_FRAME}) {
      SCOPED_TRACE(static_cast<int>(mode));
      EXPECT_EQ(rules.checks_others_ch(mode), among(v, {V4, V5, V5_VIDEO}) || (among(v, {V6, V7, V8}) && mode == OVX));
    }
  }
}

TEST(VersionProfileCoreRules, AConfigurationStartsAtVersionFive) {
  EXPECT_EQ(VersionProfile::initial_version(), iudl::V5);
}

}  // namespace
