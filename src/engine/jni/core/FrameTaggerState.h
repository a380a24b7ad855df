#pragma once

#include "FrameScope.h"
#include "tagger/base_tagger.h"

namespace iudl {

// What the tagger keeps while it tags a frame (the frame's classification) belongs to that frame
// alone: it is cleared on every way out of the tagged frame, dark, failed or tagged.
using FrameTaggerState = FrameScope<BaseTagger, &BaseTagger::clear_state>;

}  // namespace iudl
