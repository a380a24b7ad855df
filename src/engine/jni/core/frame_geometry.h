#pragma once

#include <vector>

#include "face/face_info.h"
#include "types/Entity.h"
#include "types/Rectangle.h"

namespace iudl {

// Maps a box found in the upright frame back into the camera frame of the given orientation
// (W x H being the camera frame). All-zero boxes and other orientations come back unchanged.
Rectangle rotation_corrected_roi(Rectangle box, int width, int height, int orientation);

// The frame as handed in, as the face information knows it (no size: an empty frame).
void frame_extent(const FaceInfo& faces, int& width, int& height);

// A box of the upright crop (whose origin lies at crop_x, crop_y in the upright frame), in the
// coordinates of the frame as handed in, as the face information knows its size and orientation.
Rectangle crop_box_in_frame(const Rectangle& box, int crop_x, int crop_y, const FaceInfo& faces);

// Whether a text box of the upright crop lies over one of the faces (more than 80 % of overlap).
bool text_covers_a_face(const Rectangle& text_box, int crop_x, int crop_y, FaceInfo& faces);

// Keeps what lies inside the frame of a face result's box. Garbage metadata may put the face partly
// or wholly outside the frame, or turn it inside out; a face with nothing inside gives no result.
void keep_inside_frame(std::vector<Entity>& result, const FaceInfo& faces);

}  // namespace iudl
