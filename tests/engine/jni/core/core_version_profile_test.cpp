// The core's answers per version are the version profile's: the categories it supports and its
// idle time, for every version value and for values outside the enumeration.

#include <gtest/gtest.h>

#include <vector>

#include "core_fakes.h"
#include "iudl/SceneInfo.h"
#include "model_info/VersionProfile.h"

using core_test::Impl;

// Checks the profile table from two sides: a fresh core set to a version must answer as the
// profile looked up for it, and each row must be found again by its own version.
TEST(CoreVersionProfile, SupportedCategoriesAndIdleTimeAreTheProfiles) {
  std::vector<int> values;
  for (const VersionProfile& p : VersionProfile::all()) values.push_back(static_cast<int>(p.version));
  // The lookup must still yield a profile for these.
  for (int outside : {0, 1, 11, -3}) values.push_back(outside);
  for (int value : values) {
    SCOPED_TRACE(value);
    const auto version = static_cast<iudl::Version>(value);
    const VersionProfile& profile = VersionProfile::of(version);
    Impl impl;
    impl.get_config()->setVersion(version);
    // The call gets no length, so the buffer has the maximum size; a slot counted but left
    // unwritten stays -1.
    std::vector<int> categories(iudl::SCENE_SUPPORTED_CATEGORIES_MAX, -1);
    const int n = impl.getSupportedSceneCategory(categories.data());
    // Stops here because a negative count would turn into a huge size in the resize.
    ASSERT_GE(n, 0);
    categories.resize(static_cast<std::size_t>(n));
    EXPECT_EQ(categories, profile.supported_categories);
    EXPECT_EQ(impl.getIdleTime(), profile.idle_time_ms);
  }
}

TEST(CoreVersionProfile, EveryVersionHasOneRow) {
  std::vector<int> seen;
  for (const VersionProfile& p : VersionProfile::all()) {
    // Comparing addresses makes a duplicated version fail.
    EXPECT_EQ(&VersionProfile::of(p.version), &p);
    seen.push_back(static_cast<int>(p.version));
  }
  // Row order counts too.
  EXPECT_EQ(seen, (std::vector<int>{iudl::V2, iudl::V3, iudl::V4, iudl::V5, iudl::V5_VIDEO, iudl::V6, iudl::V7,
                                    iudl::V6_ALT, iudl::V8}));
  EXPECT_EQ(VersionProfile::of(static_cast<iudl::Version>(11)).tagger, VersionProfile::Tagger::None);
}
