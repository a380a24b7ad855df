/*
 * Checks how command-line paths become a list of inputs, using small files in a temporary
 * directory. Directories are walked in sorted order and filtered by extension, files named
 * directly are taken as they are, and raw mode drops the filter.
 */
#include <gtest/gtest.h>

#include "InputCollector.h"
#include "support/temp_dir.h"

using namespace scene_detect;

TEST(InputCollector, DirectoriesAreSearchedRecursivelyInOrder) {
  sd_test::TempDir d;
  d.write("b.png", "x");
  d.write("a.JPG", "x");
  d.write("notes.txt", "x");
  d.write("sub/c.mp4", "x");
  d.write("sub/deeper/d.bmp", "x");
  d.write(".hidden/e.png", "x");
  d.write(".f.png", "x");
  // Four of the seven files remain: notes.txt has no known extension, and the dotted file and
  // directory are skipped. a.JPG shows that case does not matter.
  const InputList l = collect_inputs({d.path()}, false);
  EXPECT_TRUE(l.errors.empty());
  ASSERT_EQ(l.items.size(), 4u);
  EXPECT_EQ(l.items[0].relative, "a.JPG");
  EXPECT_EQ(l.items[1].relative, "b.png");
  EXPECT_EQ(l.items[2].relative, "sub/c.mp4");
  EXPECT_EQ(l.items[2].kind, InputKind::Video);
  EXPECT_EQ(l.items[3].relative, "sub/deeper/d.bmp");
  EXPECT_EQ(l.items[3].kind, InputKind::Image);
  for (const auto& i : l.items) EXPECT_TRUE(i.from_directory);
}

TEST(InputCollector, FilesAsGivenMissingOnesReported) {
  sd_test::TempDir d;
  const std::string odd = d.write("frame.dat", "x");
  // The unknown extension .dat is accepted because the file was named directly. The missing path
  // becomes an error entry without stopping the rest.
  const InputList l = collect_inputs({odd, d.path() + "/missing.png"}, false);
  ASSERT_EQ(l.items.size(), 1u);
  EXPECT_EQ(l.items[0].path, odd);
  EXPECT_EQ(l.items[0].relative, "frame.dat");
  EXPECT_FALSE(l.items[0].from_directory);
  ASSERT_EQ(l.errors.size(), 1u);
  EXPECT_EQ(l.errors[0].path, d.path() + "/missing.png");
  EXPECT_EQ(l.errors[0].message, "no such file or directory");
}

TEST(InputCollector, RawDumpsTakeEveryFile) {
  sd_test::TempDir d;
  d.write("one.yuv", "x");
  d.write("two.bin", "x");
  const InputList l = collect_inputs({d.path()}, true);
  ASSERT_EQ(l.items.size(), 2u);
  EXPECT_EQ(l.items[0].kind, InputKind::Raw);
  EXPECT_EQ(l.items[1].relative, "two.bin");
}
