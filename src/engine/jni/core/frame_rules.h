#pragma once

#include <vector>

#include "face/face_info.h"
#include "iudl/SceneTypes.h"
#include "model_info/VersionProfile.h"
#include "types/Entity.h"
#include "types/Rectangle.h"

namespace iudl {

bool is_person_or_people(const Entity& e);

// The categories a record made from the camera's faces has; its box is one of the faces', already
// in the coordinates of the frame as handed in.
bool is_face_category(SceneCategory c);

// The category rules for Face and People entities: in mode CH they lose their score and category,
// in the other modes the version's face rule renames them.
void apply_category_rules(std::vector<Entity>& tags, Mode mode, VersionProfile::FaceRule rule);

// Where the first "Others_CH" stands among the first five entities of a scene-only check, or -1.
int others_ch_position(const std::vector<Entity>& check);

// Whether a Person or People result lies on text: the scene-only check is led by confident text.
bool person_on_text(const Entity& top, const std::vector<Entity>& check);

// The category a scene-only result gives a face-derived one in its place, if it replaces it.
bool scene_replaces_face(const Entity& scene, int n_faces, SceneCategory& category);

// Appends the tags to the entities, a Person among them made none ("Others") when a salient face
// is known and the Person's box neither has a person's size nor meets the faces. The tags' boxes
// lie in the upright crop whose origin is crop_x, crop_y.
void keep_salient_persons(std::vector<Entity>& tags, FaceInfo& faces, int crop_x, int crop_y,
                          std::vector<Entity>& entities);

// The single entity of a face with text beside it.
Entity face_with_text(float score, const Rectangle& box);

}  // namespace iudl
