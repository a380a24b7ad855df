// The facade answers an exception inside the library with the call's failure value: nothing may
// unwind into the application. Allocation failure is the fault every call path can meet, so this
// program can make the next allocation of the calling thread fail on request.
#include <gtest/gtest.h>

#include <cstdlib>
#include <new>
#include <utility>

#include "core/SceneDetectorImpl.h"
#include "iudl/SceneDetector.h"
#include "iudl/SceneDetectorAbstract.h"
#include "support/log_capture.h"

namespace {

thread_local bool g_fail_next_allocation = false;

// Makes the next allocation of this thread fail (only that one: the log line that reports the
// failure must still be written), unless it has happened by the end of the scope.
class NextAllocationFails {
 public:
  NextAllocationFails() { g_fail_next_allocation = true; }
  ~NextAllocationFails() { g_fail_next_allocation = false; }
  NextAllocationFails(const NextAllocationFails&) = delete;
  NextAllocationFails& operator=(const NextAllocationFails&) = delete;
};

}  // namespace

void* operator new(std::size_t size) {
  if (g_fail_next_allocation) {
    g_fail_next_allocation = false;
    throw std::bad_alloc();
  }
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

TEST(FacadeGuards, CreationThatCannotAllocateGivesNull) {
  iudl::SceneDetectorAbstract* detector = nullptr;
  {
    NextAllocationFails fail;
    EXPECT_NO_THROW(detector = SceneDetector_initialize());
  }
  EXPECT_EQ(detector, nullptr);
}

TEST(FacadeGuards, InitializeThatCannotAllocateGivesZero) {
  sd_test::LogCapture log;
  iudl::SceneDetectorAbstract* detector = SceneDetector_initialize();
  ASSERT_NE(detector, nullptr);
  // Too long to be held inside the string object: writing it into the configuration allocates.
  const char* path = "/a/model/directory/with/a/name/longer/than/any/short/string/holds/";
  int result = -1;
  {
    NextAllocationFails fail;
    EXPECT_NO_THROW(result = detector->initialize(nullptr, path, iudl::OVX));
  }
  EXPECT_EQ(result, 0);
  EXPECT_TRUE(log.has("QK Debug: Exception - std::bad_alloc"));
  // The detector is still usable once memory is back.
  EXPECT_EQ(detector->getSupportedSceneCategory(nullptr), 37);
  SceneDetector_destroy(detector);
}

TEST(FacadeGuards, SupportedCategoriesNeedNoAllocation) {
  sd_test::LogCapture log;
  iudl::SceneDetectorAbstract* detector = SceneDetector_initialize();
  ASSERT_NE(detector, nullptr);
  int categories[iudl::SCENE_SUPPORTED_CATEGORIES_MAX];
  // A version without a category list, and one with.
  for (const auto& [version, count] : {std::pair<iudl::Version, int>{iudl::V6_ALT, 0}, {iudl::V8, 37}}) {
    SCOPED_TRACE(static_cast<int>(version));
    static_cast<iudl::SceneDetector*>(detector)->impl()->get_config()->setVersion(version);
    int result = -1;
    {
      NextAllocationFails fail;
      EXPECT_NO_THROW(result = detector->getSupportedSceneCategory(categories));
    }
    EXPECT_EQ(result, count);
  }
  EXPECT_FALSE(log.has("QK Debug: Exception"));
  SceneDetector_destroy(detector);
}
