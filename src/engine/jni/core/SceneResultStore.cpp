/*
 * Turns the entities of a tagged frame into flat records and hands out copies of them.
 * make_records builds one record per entity, rotate_records then corrects the boxes of those
 * records in place, and record and copy_records read the result. All of it runs on a Locked view,
 * so the store's mutex is held throughout. A record borrows its text from its entity, so the
 * entities must outlive the use of the records.
 */
#include "SceneResultStore.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "frame_geometry.h"
#include "frame_rules.h"

namespace iudl {

namespace {

// The longest name the category rules give an entity after its record points at its text.
constexpr std::size_t kRenameCapacity = sizeof("Person") - 1;

// The score comes from the networks (or the camera's face metadata), whose outputs may lie far
// outside 0..1: a record's percentage saturates at 0 and 100 (NaN gives 0); every score inside
// truncates toward zero.
int32_t score_percent(float score) {
  const double p = static_cast<double>(score) * 100.0;
  if (!(p > 0.0)) return 0;
  if (p >= 100.0) return 100;
  return static_cast<int32_t>(p);
}

}  // namespace

void SceneResultStore::Locked::clear() {
  store_.records_.clear();
  store_.entities_.clear();
}

void SceneResultStore::Locked::set_invalid_record() {
  store_.records_.clear();
  // The text is a literal, so this record depends on no entity.
  store_.records_.push_back(SceneInfo{SCENE_NONE, "Invalid", 0, 0, 0, 0, 0});
}

void SceneResultStore::Locked::make_records(int crop_x, int crop_y) {
  const bool from_faces = !store_.face_entities_.empty();
  std::vector<SceneInfo>& records = store_.records_;
  records.clear();
  records.reserve(store_.entities_.size());
  for (Entity& e : store_.entities_) {
    // The room is made before c_str() is taken: assigning "Person" over a shorter name such as
    // "Face" later fits the capacity and leaves the pointer valid.
    e.display_string.reserve(std::max(e.display_string.size(), kRenameCapacity));
    SceneInfo info{};
    info.scene_category = e.scene_category;
    info.display_string = e.display_string.c_str();
    info.score = score_percent(e.score);
    const int w = e.box.right - e.box.left;
    const int h = e.box.bottom - e.box.top;
    // A result without a box keeps the zeros of info; adding the crop's origin would give it a
    // position.
    if (w != 0 && h != 0) {
      const bool in_frame = from_faces && is_face_category(e.scene_category);
      info.x = e.box.left + (in_frame ? 0 : crop_x);
      info.y = e.box.top + (in_frame ? 0 : crop_y);
      info.width = w;
      info.height = h;
    }
    records.push_back(info);
  }
}

void SceneResultStore::Locked::rotate_records(int width, int height, int orientation) {
  const bool from_faces = !store_.face_entities_.empty();
  for (SceneInfo& info : store_.records_) {
    // Person and People are skipped only when the frame had face entities; otherwise their boxes
    // came from the tagger and need turning.
    if (info.scene_category == SCENE_FACE || (from_faces && is_face_category(info.scene_category))) continue;
    const Rectangle box(info.x, info.y, info.x + info.width, info.y + info.height);
    const Rectangle c = rotation_corrected_roi(box, width, height, orientation);
    info.x = c.left;
    info.y = c.top;
    info.width = c.right - c.left;
    info.height = c.bottom - c.top;
  }
}

bool SceneResultStore::Locked::record(int n, SceneInfo& info) const {
  // Testing n < 1 first keeps a negative n from becoming a huge index in the cast.
  if (n < 1 || store_.records_.size() < static_cast<std::size_t>(n)) return false;
  info = store_.records_[static_cast<std::size_t>(n) - 1];
  return true;
}

int SceneResultStore::Locked::copy_records(int count, SceneInfo* out) const {
  // A negative count becomes 0 before the cast to unsigned.
  const std::size_t n = std::min(static_cast<std::size_t>(std::max(count, 0)), store_.records_.size());
  std::copy(store_.records_.begin(), store_.records_.begin() + static_cast<std::ptrdiff_t>(n), out);
  return static_cast<int>(n);
}

}  // namespace iudl
