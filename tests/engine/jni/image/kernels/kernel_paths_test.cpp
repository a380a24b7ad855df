/*
 * Checks the answers about which instruction sets may run here, the filtering of a path list by
 * those answers, and a limit that narrows them. Where a set depends on the processor, the expected
 * value comes from kernel_isa_available itself, so the tests hold on machines with and without it.
 * The limit outlasts the call that sets it, so the test that narrows it widens it again at the
 * end.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "image/kernels/kernel_paths.h"

namespace {

// The least a path entry needs for the filter: a name to look up, and an id that shows which
// entries survived and in what order.
struct FakePath {
  const char* name;
  int id;
};

TEST(KernelPaths, ScalarAlwaysRunsAndUnknownSetsNever) {
  EXPECT_TRUE(kav_kernels::kernel_isa_available("scalar"));
  EXPECT_FALSE(kav_kernels::kernel_isa_available("mmx9000"));
  EXPECT_FALSE(kav_kernels::kernel_isa_available(nullptr));
#if defined(__x86_64__) || defined(__i386__)
  EXPECT_FALSE(kav_kernels::kernel_isa_available("neon"));
  // Every x86-64 machine this project targets has SSE4.1.
  EXPECT_TRUE(kav_kernels::kernel_isa_available("sse41"));
  // The levels build on each other.
  if (kav_kernels::kernel_isa_available("avx512")) {
    EXPECT_TRUE(kav_kernels::kernel_isa_available("avx2"));
  }
#elif defined(__aarch64__)
  EXPECT_TRUE(kav_kernels::kernel_isa_available("neon"));
  EXPECT_FALSE(kav_kernels::kernel_isa_available("avx2"));
#endif
}

TEST(KernelPaths, AvailablePathsKeepTheirOrderAndDropWhatDoesNotRun) {
  const std::vector<FakePath> got =
      kav_kernels::available_paths<FakePath>({{"scalar", 0}, {"mmx9000", 1}, {"avx2", 2}, {"neon", 3}});
  std::vector<int> ids;
  for (const FakePath& p : got) ids.push_back(p.id);
  // Id 1 is never expected, as its set is unknown. With AVX2 the result is {0, 2}, with NEON {0,
  // 3}.
  std::vector<int> want{0};
  if (kav_kernels::kernel_isa_available("avx2")) want.push_back(2);
  if (kav_kernels::kernel_isa_available("neon")) want.push_back(3);
  EXPECT_EQ(ids, want);
}

TEST(KernelPaths, ALimitHidesTheWiderSetsUntilLifted) {
  // Read before any limit is set: a limit may hide a set but must not make an absent one
  // available.
  const bool avx2 = kav_kernels::kernel_isa_available("avx2");
  const bool avx512 = kav_kernels::kernel_isa_available("avx512");
  const bool neon = kav_kernels::kernel_isa_available("neon");
  EXPECT_FALSE(kav_kernels::limit_kernel_isa("mmx9000"));
  EXPECT_FALSE(kav_kernels::limit_kernel_isa(nullptr));
  EXPECT_EQ(kav_kernels::kernel_isa_available("avx512"), avx512);  // a refused limit changes nothing

  ASSERT_TRUE(kav_kernels::limit_kernel_isa("avx2"));
  EXPECT_FALSE(kav_kernels::kernel_isa_available("avx512"));
  EXPECT_EQ(kav_kernels::kernel_isa_available("avx2"), avx2);
  EXPECT_EQ(kav_kernels::kernel_isa_available("neon"), neon);
  ASSERT_TRUE(kav_kernels::limit_kernel_isa("scalar"));
  EXPECT_TRUE(kav_kernels::kernel_isa_available("scalar"));
  EXPECT_FALSE(kav_kernels::kernel_isa_available("sse41"));
  EXPECT_FALSE(kav_kernels::kernel_isa_available("avx2"));
  EXPECT_FALSE(kav_kernels::kernel_isa_available("neon"));

  // Widening to avx512 brings back the first readings; otherwise the scalar limit would carry over
  // into later tests in the same process.
  ASSERT_TRUE(kav_kernels::limit_kernel_isa("avx512"));
  EXPECT_EQ(kav_kernels::kernel_isa_available("avx2"), avx2);
  EXPECT_EQ(kav_kernels::kernel_isa_available("avx512"), avx512);
  EXPECT_EQ(kav_kernels::kernel_isa_available("neon"), neon);
}

TEST(KernelPaths, RequirementsNameWhatIsMissing) {
  EXPECT_NE(std::string(kav_kernels::kernel_isa_requirement("avx512")).find("VBMI"), std::string::npos);
  EXPECT_NE(std::string(kav_kernels::kernel_isa_requirement("neon")).find("AArch64"), std::string::npos);
}

}  // namespace
