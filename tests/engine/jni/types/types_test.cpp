/*
 * These tests pin down the small value types and helpers the engine passes around: boxes,
 * entities, tag lookup, the scene record's layout, log lines and debug printing. Box corners are
 * inclusive, and the stored sizes come from the corners when a box is built, which is why copying
 * an entity can change its sizes. The log and stdout tests capture output first, then make the
 * calls and compare the text. The stdout switch is shared state, so the test that turns it on also
 * turns it off.
 */
#include <gtest/gtest.h>

#include <cstddef>

#include "iudl/SceneInfo.h"
#include "support/log_capture.h"
#include "types/Entity.h"
#include "types/Rectangle.h"
#include "types/get_scene_info_from_tag.h"
#include "utils/debug_stdout.h"
#include "utils/kav_log.h"

// Both edges belong to the box, so a side is the difference plus one: 30 - 10 + 1 = 21 and 60 - 20
// + 1 = 41, giving an area of 861.
TEST(Rectangle, CornersWidthHeightAreaCentre) {
  Rectangle r(10, 20, 30, 60);
  EXPECT_EQ(r.left, 10);
  EXPECT_EQ(r.top, 20);
  EXPECT_EQ(r.right, 30);
  EXPECT_EQ(r.bottom, 60);
  EXPECT_EQ(r.width, 21);
  EXPECT_EQ(r.height, 41);
  EXPECT_FLOAT_EQ(r.Area(), 861.0f);
  EXPECT_EQ(r.getCenterX(), 20);
  EXPECT_EQ(r.getCenterY(), 40);
  EXPECT_TRUE(r.contains(30, 60));
  EXPECT_TRUE(r.contains(10, 20));
  EXPECT_FALSE(r.contains(31, 60));
  EXPECT_FALSE(r.contains(10, 19));
}

TEST(Rectangle, DefaultIsAllMinusOne) {
  Rectangle r;
  for (int v : {r.left, r.right, r.top, r.bottom, r.width, r.height}) EXPECT_EQ(v, -1);
}

// The corner sum is -5, and integer division gives -2 where rounding down would give -3.
TEST(Rectangle, CentreTruncatesTowardZero) {
  Rectangle r(-5, -5, 0, 0);
  EXPECT_EQ(r.getCenterX(), -2);
  EXPECT_EQ(r.getCenterY(), -2);
}

// Each side is 4000000001 pixels, more than a 32-bit int holds, so the area has to be worked out
// in a wider type. An inverted box keeps its negative sides (0 - 10 + 1 = -9), and their product
// is positive, so a positive area does not prove that the corners are in order.
TEST(Rectangle, HugeBoxesDoNotOverflow) {
  Rectangle r(-2000000000, -2000000000, 2000000000, 2000000000);
  EXPECT_FLOAT_EQ(r.Area(), 4000000001.0f * 4000000001.0f);
  Rectangle inverted(10, 10, 0, 0);
  EXPECT_EQ(inverted.width, -9);
  EXPECT_FLOAT_EQ(inverted.Area(), 81.0f);
}

// The default box is the single pixel at 0, 0 with sizes of 1, unlike a bare Rectangle, whose
// fields are all -1.
TEST(Entity, Defaults) {
  Entity e;
  EXPECT_EQ(e.object_label, "none");
  EXPECT_EQ(e.object_score, -1.0f);
  EXPECT_EQ(e.box.left, 0);
  EXPECT_EQ(e.box.bottom, 0);
  EXPECT_EQ(e.box.width, 1);
  EXPECT_EQ(e.box.height, 1);
  EXPECT_EQ(e.top_baseline_tag, "none");
  EXPECT_EQ(e.top_baseline_score, -1.0f);
  EXPECT_EQ(e.display_string, "none");
  EXPECT_EQ(e.score, -1.0f);
  EXPECT_EQ(e.scene_category, iudl::SCENE_NONE);
  EXPECT_EQ(e.threshold, 1.0f);
  EXPECT_EQ(Entity("Food").display_string, "Food");
}

// Labels not passed in are empty here, not "none" as in a default Entity, so a check for an unset
// label must accept both.
TEST(Entity, CategoryConstructorLeavesLabelsEmpty) {
  Entity e(iudl::SCENE_FOOD, "Food", 0.5f, Rectangle(1, 2, 3, 4));
  EXPECT_EQ(e.object_label, "");
  EXPECT_EQ(e.top_baseline_tag, "");
  EXPECT_EQ(e.object_score, -1.0f);
  EXPECT_EQ(e.top_baseline_score, -1.0f);
  EXPECT_EQ(e.threshold, 1.0f);
  EXPECT_EQ(e.score, 0.5f);
  EXPECT_EQ(e.box.width, 3);
  EXPECT_EQ(e.box.height, 3);
}

// Writing a corner directly leaves the stored size stale. Copy construction and assignment both
// recompute it: 9 - 0 + 1 = 10 and 4 - 0 + 1 = 5.
TEST(Entity, CopyRebuildsBoxSizesFromCorners) {
  Entity e;
  e.box.right = 9;  // width not updated by hand
  e.box.bottom = 4;
  Entity copy(e);
  EXPECT_EQ(copy.box.width, 10);
  EXPECT_EQ(copy.box.height, 5);
  Entity assigned;
  assigned = e;
  EXPECT_EQ(assigned.box.width, 10);
  EXPECT_EQ(assigned.box.height, 5);
}

// Tags match exactly, including case and trailing spaces, and several spellings can share one
// category. An unknown tag gives the same SCENE_NONE as "Others", so the result alone cannot tell
// them apart.
TEST(SceneCategoryFromTag, Table) {
  struct Case {
    const char* tag;
    iudl::SceneCategory expected;
  };
  const Case cases[] = {
      {"Food", iudl::SCENE_FOOD},
      {"food", iudl::SCENE_NONE},
      {"Sunrise/Sunset", iudl::SCENE_SUNRISE_SUNSET},
      {"Sunrise_Sunset", iudl::SCENE_SUNRISE_SUNSET},
      {"TextInvalid", iudl::SCENE_INVALID_TEXT},
      {"Flower_FG", iudl::SCENE_FLOWER},
      {"Flowers", iudl::SCENE_FLOWER},
      {"FaceWithText", iudl::SCENE_FACEWITHTEXT},
      {"Shoe_on", iudl::SCENE_SHOE_ON},
      {"Others", iudl::SCENE_NONE},
      {"", iudl::SCENE_NONE},
      {"Food ", iudl::SCENE_NONE},
  };
  for (const auto& c : cases) EXPECT_EQ(get_scene_info_from_tag(c.tag), c.expected) << c.tag;
}

// Inserting, resizing or reordering fields ahead of these moves the offsets, and code built
// against the old layout would then read the wrong bytes.
TEST(SceneInfo, LayoutMatchesTheApplication) {
  EXPECT_EQ(offsetof(iudl::SceneInfo, display_string), 8u);
  EXPECT_EQ(offsetof(iudl::SceneInfo, score), 16u);
  EXPECT_EQ(offsetof(iudl::SceneInfo, height), 32u);
}

TEST(Log, PrefixIsFileBaseNameAndLine) {
  sd_test::LogCapture capture;
  // The log call must stay on the very next line, because the expected prefix is computed from
  // this position.
  const int line = __LINE__ + 1;
  KAV_LOG("QK Debug: value %d", 7);
  auto lines = capture.lines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].tag, "ZazivOrizudUZI_OVX");
  EXPECT_EQ(lines[0].priority, ANDROID_LOG_INFO);
  EXPECT_EQ(lines[0].message, "types_test: " + std::to_string(line) + ": QK Debug: value 7");
  EXPECT_TRUE(capture.has("QK Debug: value 7"));
}

// A dot in a directory name is not an extension: "dir.d/x" must give "x", so only a dot after the
// last slash counts.
TEST(Log, BaseNameStripsDirectoryAndExtension) {
  EXPECT_STREQ(kav_log::base_name("a/b/NNet.cpp").text, "NNet");
  EXPECT_STREQ(kav_log::base_name("dl_loader.cpp").text, "dl_loader");
  EXPECT_STREQ(kav_log::base_name("dir.d/x").text, "x");
}

TEST(DebugStdout, SilentUnlessEnabled) {
  testing::internal::CaptureStdout();
  kav_debug::write_stdout("hidden\n");
  kav_debug::set_stdout_enabled(true);
  kav_debug::write_stdout("shown\n");
  kav_debug::set_stdout_enabled(false);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "shown\n");
}
