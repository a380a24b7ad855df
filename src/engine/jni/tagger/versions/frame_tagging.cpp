#include "tagger/versions/frame_tagging.h"

#include <cstdint>

#include "tagger/base_tagger.h"

std::vector<Entity> frame_person_or_scene_tags(BaseTagger& tagger, FrameImage image, float person_area_ratio) {
  std::vector<Entity> rois = tagger.get_rois(image);
  const float frame = static_cast<float>(static_cast<std::int64_t>(image.rows) * image.cols);
  for (const Entity& roi : rois) {
    if (roi.object_label != "person") continue;
    const float area = static_cast<float>(static_cast<int>(roi.box.Area()));
    const float ratio = frame == 0.0f ? 0.0f : area / frame;
    if (ratio > person_area_ratio) {
      return {Entity(iudl::SCENE_PERSON, "Person", roi.object_score, Rectangle(0, 0, 0, 0))};
    }
  }
  // The pipeline's plain scene step: the text-invalid generations do no cleaning here.
  return tagger.get_scene_tags(image);
}
