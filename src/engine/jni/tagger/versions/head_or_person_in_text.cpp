#include "tagger/versions/head_or_person_in_text.h"

#include "tagger/utils/ROIUtils.h"
#include "tagger/versions/frame_area.h"

HeadOrPersonInText find_head_or_person_in_text(const std::vector<Entity>& rois, const FrameImage& image) {
  HeadOrPersonInText out;
  int best_area = 0;
  for (const Entity& text : rois) {
    if (text.object_label != "text" || !box_exceeds_frame_share(text.box, image, 0.2)) continue;
    for (const Entity& other : rois) {
      if (other.object_label != "person" && other.object_label != "head") continue;
      if (static_cast<double>(ROIUtils::get_overlap_between_boxes(text.box, other.box)) <= 0.8) continue;
      const float area = text.box.Area();
      if (area > static_cast<float>(best_area)) {
        best_area = static_cast<int>(area);
        out.text_entity.box = text.box;
        out.text_entity.object_score = text.object_score;
      }
      out.found = true;
    }
  }
  return out;
}

Entity make_text_entity(const HeadOrPersonInText& h) {
  // No classifier has run on this box, so the detector's score is used for the tag as well.
  const float s = h.text_entity.object_score;
  Entity e(iudl::SCENE_TEXT, "Text", s, h.text_entity.box);
  e.object_label = "Text";
  e.object_score = s;
  e.threshold = 0.3f;
  return e;
}
