#include "FaceSceneRules.h"

#include <utility>

#include "frame_geometry.h"
#include "frame_rules.h"
#include "utils/kav_log.h"

namespace iudl {

namespace {

// The face-derived result is one of the detector's frame rules: its lines name the detector's file.
constexpr const char kLogName[] = "SceneDetectorImpl";

}  // namespace

FaceSceneRules::FaceSceneRules(const VersionProfile::CoreRules& rules, int crop_x, int crop_y, Tag tag)
    : rules(rules), crop_x(crop_x), crop_y(crop_y), tag(std::move(tag)) {}

std::vector<Entity> FaceSceneRules::result(FrameImage image, FaceInfo& faces) const {
  std::vector<Entity> out = face_result(faces);
  if (out.empty() || !rules.face_recheck) return out;
  if (rules.face_text_recheck && recheck_text(image, faces, out)) return out;
  recheck_scene(image, faces, out);
  return out;
}

std::vector<Entity> FaceSceneRules::face_result(FaceInfo& faces) {
  std::vector<Entity> result;
  faces.process();
  const int sid = faces.getSalientFaceId();
  if (sid < 0 || !faces.faces_valid) return result;

  if (faces.n_faces == 1) {
    KAV_LOG_AS(kLogName, "QK Debug: Face bounds are inside image boundary");
    if (faces.face_check) {
      result = {faces.getEntity(sid, SCENE_FACE)};
    } else if (faces.person_check) {
      KAV_LOG_AS(kLogName, "Face Debug: Face is bigger than person_check threshold !!!!!!!!!!");
      result = {faces.getEntity(sid, SCENE_PERSON)};
    }
  } else if (faces.n_faces > 1 && faces.people_check) {
    KAV_LOG_AS(kLogName, "Face Debug: Face is bigger than people_check threshold !!!!!!!!!!");
    result = {faces.getEntity(sid, SCENE_PEOPLE)};
  }
  keep_inside_frame(result, faces);
  KAV_LOG_AS(kLogName, "QK Debug: TQ Debug  entities.size=[%u], faceentities.size=[%u]",
             static_cast<unsigned>(result.size()), static_cast<unsigned>(faces.n_faces));
  return result;
}

bool FaceSceneRules::recheck_text(const FrameImage& image, FaceInfo& faces, std::vector<Entity>& result) const {
  std::vector<Entity> list;
  tag(image, ROI_AND_SCENE, list);
  KAV_LOG_AS(kLogName, "QK Debug: TQ Debug  tagger_entities_ver.size=[%lu]", static_cast<unsigned long>(list.size()));
  if (!list.empty()) {
    KAV_LOG_AS(kLogName, "QK Debug: TQ Debug tagger_entities_ver[0].scenecategory=[%u]",
               static_cast<unsigned>(list[0].scene_category));
  }
  bool text_on_face = false;
  Rectangle text_box(0, 0, 0, 0);
  if (!list.empty() && list[0].scene_category == SCENE_TEXT) {
    const Entity& t = list[0];
    if (t.box.top == 0 && t.box.bottom == 0) {
      result = {face_with_text(t.object_score, t.box)};
      KAV_LOG_AS(kLogName, "QK Debug: Found Setting SCENE_FACEWITHTEXT in scene");
      return true;
    }
    text_on_face = text_covers_a_face(t.box, crop_x, crop_y, faces);
    if (text_on_face) text_box = t.box;
  }

  list.clear();
  tag(image, SCENE_ONLY, list);
  if (list.empty() || list[0].scene_category != SCENE_TEXT) return text_on_face;
  const Entity& s = list[0];
  if (text_on_face) {
    KAV_LOG_AS(kLogName, "QK Debug: Found Setting SCENE_FACEWITHTEXT with roi reverified with scene");
    result = {face_with_text(s.object_score, text_box)};
    return true;
  }
  KAV_LOG_AS(kLogName, "QK Debug: Found Setting SCENE_FACEWITHTEXT at frame level");
  result = {face_with_text(s.object_score, Rectangle(0, 0, 0, 0))};
  return false;
}

void FaceSceneRules::recheck_scene(const FrameImage& image, FaceInfo& faces, std::vector<Entity>& result) const {
  KAV_LOG_AS(kLogName, "QK Debug: verify one more for FD Case");
  std::vector<Entity> list;
  tag(image, SCENE_ONLY, list);
  if (list.empty()) return;
  const Entity& s = list[0];
  KAV_LOG_AS(kLogName, "QK Debug: verify one more for face_info->n_faces %d", faces.n_faces);
  KAV_LOG_AS(kLogName, "QK Debug: verify one more for FD Case %s", s.display_string.c_str());
  SceneCategory category = SCENE_NONE;
  if (scene_replaces_face(s, faces.n_faces, category)) {
    result = {Entity(category, s.display_string, static_cast<float>(s.score / 100.0), Rectangle(0, 0, 0, 0))};
  }
}

}  // namespace iudl
