#pragma once

#include "FrameScope.h"
#include "face/face_info.h"

namespace iudl {

// The faces sent with setSceneInfo belong to the one frame that follows them: whichever way that
// frame ends (refused, failed, dark or tagged), they are forgotten when it does, so that a later
// frame sent no faces never reports the faces of an earlier one.
using FrameFaces = FrameScope<FaceInfo, &FaceInfo::clear>;

}  // namespace iudl
