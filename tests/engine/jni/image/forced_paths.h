#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

// Every vector path of a kernel family is run by name, on every machine: a path the processor lacks
// is reported as skipped (with what it needs), never passed. The names each family is built with
// are listed by the tests themselves, so a path that goes missing from a build fails its test.
namespace forced_paths {

// The path of that name among those the family offers here, or null.
template <typename Path>
const Path* find(const std::vector<Path>& paths, const char* name) {
  for (const Path& path : paths) {
    if (std::strcmp(path.name, name) == 0) return &path;
  }
  return nullptr;
}

// A family's list: the scalar reference first, the path its caller uses last.
template <typename Path>
void expect_reference_first_and_fastest_last(const std::vector<Path>& paths, const Path& fastest) {
  ASSERT_FALSE(paths.empty());
  EXPECT_STREQ(paths.front().name, "scalar");
  EXPECT_STREQ(fastest.name, paths.back().name);
#if defined(__aarch64__)
  EXPECT_STREQ(paths.back().name, "neon");
#endif
}

// Test names from the parameter (an instruction-set name).
struct IsaName {
  template <typename Info>
  std::string operator()(const Info& info) const {
    return info.param;
  }
};

}  // namespace forced_paths

// In a TEST_P over instruction-set names: binds path to the family's path of that name, or ends
// the test as skipped when this processor lacks the set. A set the processor has but the family
// does not offer is a failure.
#define FORCE_PATH_OR_SKIP(path, paths, isa)                                                                      \
  const auto path##_offered = paths;                                                                              \
  const auto* path = forced_paths::find(path##_offered, isa);                                                     \
  if (path == nullptr) {                                                                                          \
    ASSERT_FALSE(kav_kernels::kernel_isa_available(isa)) << isa << " runs here but the family does not offer it"; \
    GTEST_SKIP() << "the " << isa << " path was not run: it needs " << kav_kernels::kernel_isa_requirement(isa);  \
  }
