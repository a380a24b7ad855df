#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "face/meta_data_parser.h"
#include "iudl/SceneTypes.h"
#include "types/Entity.h"
#include "types/Rectangle.h"

// Camera face metadata of the current frame: geometry records that persist until replaced, and the
// faces of the last message, which are converted in place from sensor active-array coordinates into
// camera-image coordinates by process(). process() must therefore run once per faces message.
class FaceInfo {
 public:
  FaceInfo();

  // Stores one metadata record of the given kind; always true.
  bool setFaceInfo(char* data, int size, iudl::MetaInfo kind);
  bool setImageSize(int width, int height);
  bool setImageOrientation(int orientation);

  // Converts the faces and sets the face / person / people flags and the salient face; always true.
  bool process();
  bool convertRectActiveArrayBaseToImageBase(int face_index);

  int getSalientFaceId();
  // The face's box as Rectangle(left, top, right, bottom); Rectangle(0, 0, 0, 0) when there is none.
  Rectangle getFaceBounds(int face_index);
  Entity getEntity(int face_id, iudl::SceneCategory category);

  bool checkRoiSizePerson(const Entity& entity, float ratio);
  // Person results are kept when the box is large, or when it is fairly large and holds a face.
  bool assertPersonBoxSize(Entity entity);
  bool assertPersonBoxOverlap(Entity entity);

  // Ends the frame: faces, flags, count, salient id and orientation go; geometry and last kind stay.
  bool clear();

  // The last faces message was parsed completely.
  bool faces_valid = false;
  // A single face large and low enough for a face shot.
  bool face_check = false;
  // iudl::MetaInfo of the last record received.
  int32_t datatype = 0;
  // A single face large enough for a person shot.
  bool person_check = false;
  // Several faces, the smallest large enough.
  bool people_check = false;
  // size of the last faces message.
  int32_t n_faces = 0;
  std::shared_ptr<kav::Rect> active_array_size;
  std::shared_ptr<kav::Size> image_size;
  // Zoom crop region, in active-array coordinates.
  std::shared_ptr<kav::Rect> crop_region;
  std::shared_ptr<kav::Point> crop_center;
  std::vector<kav::Face> faces;
  int32_t image_orientation = 0;
  float face_ratio = 0.013f;
  float people_ratio = 0.001f;
  float person_ratio = 0.001f;
  float person_box_ratio = 0.11f;
  float person_overlap_ratio = 0.1f;
  // Index of the salient face, -1 when none.
  int32_t salient_face_id = 0;
  // Border excluded from face selection, per side.
  float margin_ratio = 0.07f;

 private:
  // Image width and height, 0 x 0 when no size is known.
  void image_extent(uint64_t& width, uint64_t& height) const;
  // Says which part of the face message is missing or unusable when process() has no faces to check.
  void log_unusable(bool area_unusable) const;
};
