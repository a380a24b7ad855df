#pragma once

#include <mutex>
#include <vector>

#include "iudl/SceneInfo.h"
#include "types/Entity.h"

namespace iudl {

// The results of the last frame: the entities it reported, one record per entity (whose text
// points into that entity's string) and the results derived from the camera's faces. They are
// reached only through a Locked view, so one mutex guards them all; a frame holds its view from
// its tagging to its last record, and the queries take one for their copy.
class SceneResultStore {
 public:
  class Locked {
   public:
    explicit Locked(SceneResultStore& store) : store_(store), lock_(store.mutex_) {}
    Locked(const Locked&) = delete;
    Locked& operator=(const Locked&) = delete;

    std::vector<Entity>& entities() { return store_.entities_; }
    std::vector<Entity>& face_entities() { return store_.face_entities_; }

    // Empties the records and the entities, for a frame about to be tagged.
    void clear();
    // The records of a frame too dark to tag: a single "Invalid" one. The entities stay.
    void set_invalid_record();
    // One record per entity, its box moved by the crop's origin unless it is a face result (whose
    // box is in the frame as handed in already). Each entity's text gets room for the longest
    // rename the category rules make, so that its record's pointer stays valid until the next
    // frame replaces the entities.
    void make_records(int crop_x, int crop_y);
    // Maps the records' boxes from the upright frame into the camera frame (width x height turned
    // by orientation); face records keep theirs.
    void rotate_records(int width, int height, int orientation);
    // The n-th record (counted from 1), when there is one; info is left alone otherwise.
    bool record(int n, SceneInfo& info) const;
    // Copies the first records, at most count of them, and says how many.
    int copy_records(int count, SceneInfo* out) const;

   private:
    SceneResultStore& store_;
    std::lock_guard<std::mutex> lock_;
  };

  Locked lock() { return Locked(*this); }

 private:
  std::mutex mutex_;
  std::vector<Entity> entities_;
  std::vector<Entity> face_entities_;
  std::vector<SceneInfo> records_;
};

}  // namespace iudl
