/*
 * Decides how the tagger's entities, a scene-only check and the camera's faces override one
 * another. The functions keep no state and work only on their arguments, renaming or blanking
 * entities in place. Tagger boxes lie in the upright crop and faces in the frame as handed in, so
 * a box is converted before the two are compared.
 */
#include "frame_rules.h"

#include <string>

#include "frame_geometry.h"
#include "model_info/ModeProfile.h"

namespace iudl {

bool is_person_or_people(const Entity& e) {
  return e.scene_category == SCENE_PEOPLE || e.scene_category == SCENE_PERSON;
}

bool is_face_category(SceneCategory c) { return c == SCENE_FACE || c == SCENE_PERSON || c == SCENE_PEOPLE; }

void apply_category_rules(std::vector<Entity>& tags, Mode mode, VersionProfile::FaceRule rule) {
  const bool drops_face_results = ModeProfile::of(mode).drops_face_results;
  for (Entity& e : tags) {
    if (e.scene_category != SCENE_FACE && e.scene_category != SCENE_PEOPLE) continue;
    if (drops_face_results) {
      // The display string is left as it was; only the score and the category are reset.
      e.score = 0.0f;
      e.scene_category = SCENE_NONE;
    } else if (rule == VersionProfile::FaceRule::FaceAndPeopleArePerson) {
      e.scene_category = SCENE_PERSON;
      e.display_string.assign("Person");
    } else if (rule == VersionProfile::FaceRule::FaceIsPerson && e.scene_category == SCENE_FACE) {
      // Under this rule a People entity keeps its category and name.
      e.scene_category = SCENE_PERSON;
      e.display_string.assign("Person");
    }
  }
}

int others_ch_position(const std::vector<Entity>& check) {
  for (int i = 0; i < 5 && i < static_cast<int>(check.size()); ++i) {
    if (check[i].display_string.find("Others_CH") != std::string::npos) return i;
  }
  return -1;
}

bool person_on_text(const Entity& top, const std::vector<Entity>& check) {
  // A score of exactly 0.5 is not enough.
  return is_person_or_people(top) && !check.empty() && check[0].scene_category == SCENE_TEXT && check[0].score > 0.5f;
}

// category is written only when the result is true. The order matters: a baby scene whose name
// contains "Others_CH" still gives SCENE_BABY.
bool scene_replaces_face(const Entity& scene, int n_faces, SceneCategory& category) {
  // The first row that holds decides; dogs, cats and animals replace a single face only.
  if (scene.scene_category == SCENE_BABY) {
    category = SCENE_BABY;
  } else if (scene.display_string.find("Others_CH") != std::string::npos) {
    category = SCENE_NONE;
  } else if ((scene.scene_category == SCENE_DOG || scene.scene_category == SCENE_CAT ||
              scene.scene_category == SCENE_ANIMAL) &&
             n_faces == 1) {
    category = scene.scene_category;
  } else {
    return false;
  }
  return true;
}

void keep_salient_persons(std::vector<Entity>& tags, FaceInfo& faces, int crop_x, int crop_y,
                          std::vector<Entity>& entities) {
  entities.reserve(tags.size());
  for (Entity& e : tags) {
    // faces_valid is needed beside the id, because FaceInfo::clear() resets the id to 0, which
    // alone would look like a known face.
    if (faces.faces_valid && faces.getSalientFaceId() >= 0 && e.scene_category == SCENE_PERSON) {
      // The faces are in the frame as handed in, the tagger's box in the upright crop.
      Entity in_frame = e;
      in_frame.box = crop_box_in_frame(e.box, crop_x, crop_y, faces);
      // The size test uses only the box's area, which shifting and quarter turns do not change, so
      // the unconverted entity serves. The overlap test compares positions and needs the converted
      // one. Failing both is what makes the Person "Others"; its score and box stay.
      if (!faces.assertPersonBoxSize(e) && !faces.assertPersonBoxOverlap(in_frame)) {
        e.scene_category = SCENE_NONE;
        e.display_string = "Others";
      }
    }
    entities.push_back(e);
  }
}

Entity face_with_text(float score, const Rectangle& box) {
  return Entity(SCENE_FACEWITHTEXT, "FaceWithText", score, box);
}

}  // namespace iudl
