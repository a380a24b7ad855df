#pragma once

#include <functional>
#include <vector>

#include "face/face_info.h"
#include "image/frame_image.h"
#include "model_info/VersionProfile.h"
#include "tagger/WorkingMode.h"
#include "types/Entity.h"

namespace iudl {

// The scene named from the camera's faces alone: a single large face is a face or a person shot,
// several faces a people shot. Then re-checked with the tagger, as the version's rules ask: text
// beside the face makes it "FaceWithText", and a scene of a baby, a pet, an animal or "Others_CH"
// replaces it.
class FaceSceneRules {
 public:
  // Tags a frame in the given working mode (an empty list when the tagger fails).
  using Tag = std::function<void(FrameImage, WorkingMode, std::vector<Entity>&)>;

  // crop_x, crop_y: the upright crop's origin in the frame the faces were reported for.
  FaceSceneRules(const VersionProfile::CoreRules& rules, int crop_x, int crop_y, Tag tag);

  std::vector<Entity> result(FrameImage image, FaceInfo& faces) const;

 private:
  static std::vector<Entity> face_result(FaceInfo& faces);
  // Text beside the face; true when it decides the result.
  bool recheck_text(const FrameImage& image, FaceInfo& faces, std::vector<Entity>& result) const;
  // What the whole scene shows.
  void recheck_scene(const FrameImage& image, FaceInfo& faces, std::vector<Entity>& result) const;

  const VersionProfile::CoreRules& rules;
  int crop_x;
  int crop_y;
  Tag tag;
};

}  // namespace iudl
