#pragma once

#include <cstdint>

#include "iudl/SceneTypes.h"

namespace iudl {

// One result record handed to the application. Arrays of it cross the library boundary, so the
// layout (natural alignment, 40 bytes on 64-bit targets) must not change.
struct SceneInfo {
  SceneCategory scene_category;
  // Points into the detector's own result list; valid until the next execute or destruction.
  const char* display_string;
  int32_t score;  // percent
  int32_t x;
  int32_t y;
  int32_t width;
  int32_t height;
};

#if defined(__LP64__) || defined(_LP64)
static_assert(sizeof(SceneInfo) == 40, "SceneInfo is exchanged with the application as 40 bytes");
#endif

}  // namespace iudl
