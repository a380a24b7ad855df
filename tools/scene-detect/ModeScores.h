#pragma once

#include "iudl/SceneTypes.h"

namespace scene_detect {

// Whether the records of a mode carry scores. In modes OVX and OVX_VIDEO the library sets every
// record's score to 0 before it is stored, so a 0 there says nothing about the tag; modes
// OVX_FRAME and CH store the tag's score in percent.
class ModeScores {
 public:
  static bool reported(iudl::Mode mode);
};

}  // namespace scene_detect
