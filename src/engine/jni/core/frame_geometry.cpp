/*
 * Brings boxes of the upright crop into the coordinates of the frame as handed in, where they can
 * be compared with the camera's faces. A crop box is first shifted by the crop's origin and then
 * turned by the frame's orientation; width and height are those of the frame as handed in.
 */
#include "frame_geometry.h"

#include <algorithm>
#include <climits>
#include <cstdint>

#include "net/ObjectDetector_utils.h"
#include "tagger/utils/ROIUtils.h"

namespace iudl {

Rectangle rotation_corrected_roi(Rectangle box, int width, int height, int orientation) {
  // All zeros means no box; at 180 it would otherwise become a point at the frame's far corner.
  if (box.left == 0 && box.top == 0 && box.right == 0 && box.bottom == 0) return box;
  switch (orientation) {
    case 90:
      // With height 100, the box (10, 20, 30, 60) becomes (20, 70, 60, 90).
      return Rectangle(box.top, height - box.right, box.bottom, height - box.left);
    case 180:
      return Rectangle(width - box.right, height - box.bottom, width - box.left, height - box.top);
    case 270:
      return Rectangle(width - box.bottom, box.left, width - box.top, box.right);
    default:
      return box;
  }
}

void frame_extent(const FaceInfo& faces, int& width, int& height) {
  // The size is 64-bit unsigned, so it is capped before it is narrowed to int.
  width = faces.image_size ? static_cast<int>(std::min<uint64_t>(faces.image_size->width, INT_MAX)) : 0;
  height = faces.image_size ? static_cast<int>(std::min<uint64_t>(faces.image_size->height, INT_MAX)) : 0;
}

Rectangle crop_box_in_frame(const Rectangle& box, int crop_x, int crop_y, const FaceInfo& faces) {
  int width = 0;
  int height = 0;
  frame_extent(faces, width, height);
  return rotation_corrected_roi(Rectangle(box.left + crop_x, box.top + crop_y, box.right + crop_x, box.bottom + crop_y),
                                width, height, faces.image_orientation);
}

bool text_covers_a_face(const Rectangle& text_box, int crop_x, int crop_y, FaceInfo& faces) {
  // The text box is in the upright crop the tagger saw, the faces in the frame as handed in.
  const Rectangle text_in_frame = crop_box_in_frame(text_box, crop_x, crop_y, faces);
  for (int i = 0; i < faces.n_faces; ++i) {
    if (ROIUtils::get_overlap_between_boxes(text_in_frame, faces.getFaceBounds(i)) > 0.8f) return true;
  }
  return false;
}

void keep_inside_frame(std::vector<Entity>& result, const FaceInfo& faces) {
  if (result.empty()) return;
  int width = 0;
  int height = 0;
  frame_extent(faces, width, height);
  Rectangle& box = result[0].box;
  check_corner_cases(box, width, height);
  // Only the first box is examined, but when nothing of it is left the whole result goes.
  if (box.right <= box.left || box.bottom <= box.top) result.clear();
}

}  // namespace iudl
