#pragma once

#include <cstdint>

#include "iudl/SceneTypes.h"

namespace iudl {

// One result record of a frame, copied out by getTopNSceneInfo and getFrameTagsSceneInfo. Arrays
// of it cross the library boundary, so the layout (natural alignment, 40 bytes on 64-bit targets)
// never changes.
struct SceneInfo {
  SceneCategory scene_category;
  // The display tag ("Food", "Sky_Blue", "Person", "Invalid", ...), NUL-terminated. It points into
  // the detector's own result list, not into the record: it stays valid until the next execute on
  // the same detector or the detector's destruction, whichever comes first. Copy the text to keep
  // it longer; never free it.
  const char* display_string;
  // Score in percent, 0 to 100. Modes OVX and OVX_VIDEO report 0 for every record.
  int32_t score;
  // The box of a result that comes from an object or a face, in pixels of the frame exactly as it
  // was handed to execute (before the orientation was applied): x, y the top-left corner, width
  // and height its extent. All four are 0 for a result about the whole frame.
  int32_t x;
  int32_t y;
  int32_t width;
  int32_t height;
};

#if defined(__LP64__) || defined(_LP64)
static_assert(sizeof(SceneInfo) == 40, "SceneInfo is exchanged with the application as 40 bytes");
#endif

}  // namespace iudl
