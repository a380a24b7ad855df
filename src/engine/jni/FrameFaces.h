#pragma once

#include "face_info.h"

namespace iudl {

// The faces sent with setSceneInfo belong to the one frame that follows them: whichever way that
// frame ends (refused, failed, dark or tagged), they are forgotten when it does, so that a later
// frame sent no faces never reports the faces of an earlier one.
class FrameFaces {
 public:
  explicit FrameFaces(FaceInfo& faces) : faces_(faces) {}
  ~FrameFaces() { faces_.clear(); }
  FrameFaces(const FrameFaces&) = delete;
  FrameFaces& operator=(const FrameFaces&) = delete;

 private:
  FaceInfo& faces_;
};

}  // namespace iudl
